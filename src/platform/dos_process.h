// The program's process as DOS keeps it: its command tail and environment,
// the programs it starts (function 4Bh), and its end (function 4Ch).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/end_report.h"

namespace zukira::platform {

// What Dos::Exit throws on a machine that is no process of its own (the
// in-memory one of the tests): the program has ended with this exit code.
struct ProgramEnded {
  int code = 0;
};

class DosProcess {
 public:
  virtual ~DosProcess() = default;

  // --- Program segment prefix -------------------------------------------
  // The bytes typed after the program name (without the ending CR).
  virtual std::string CommandTail() = 0;
  // The environment block: "NAME=value" entries in their order.
  virtual std::vector<std::string> Environment() = 0;

  // --- Program loading (function 4Bh) ---------------------------------------
  // Loads and runs a program with a command tail in DOS form (length byte,
  // text, CR) and a copy of the program's environment, and waits for it.
  // Nothing when it started and ended; otherwise why it was refused.
  virtual std::optional<DosError> Execute(std::string_view program,
                                          std::string_view tail) = 0;

  // --- Program end (function 4Ch) -------------------------------------------
  // How the run ended, for the caller that asks (function 4Dh on its side):
  // told once, right before Exit.
  virtual void ReportEnd(const EndReport& report) = 0;
  // Ends the program with the exit code, from wherever the run stands; output
  // still gathered is written first. Never returns: the host leaves the
  // process, and a machine that is no process of its own throws ProgramEnded.
  [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace zukira::platform
