// Program loading, the same on every host: the built-in command interpreter
// when the program is C:\COMMAND.COM, else the host program that the DOS path
// names, started with "/C" and the command. The host gives the few things
// that differ: how a report is written, how a file is replaced, whether a
// file may run, and how a program starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace zukira::platform {

class ProgramHost {
 public:
  virtual ~ProgramHost() = default;
  // The interpreter's own output, by the report route.
  virtual void WriteInterpreterOutput(std::string_view bytes) = 0;
  // The file's whole new contents, put in place in one step: a failed write
  // leaves an earlier file as it was.
  virtual bool ReplaceWholeFile(const std::string& host_path,
                                std::string_view bytes) = 0;
  // Whether the host lets the file run as a program.
  virtual bool MayRun(const std::string& /*host_path*/) { return true; }
  // Starts the program with the arguments "/C" and the command (CP932) and
  // waits for it.
  virtual std::optional<DosError> RunHostProgram(const std::string& host_path,
                                                 std::string_view command) = 0;
};

// Loads and runs the program with the command tail; nothing when it ran.
std::optional<DosError> LoadAndRun(PathResolver& resolver, ProgramHost& host,
                                   std::string_view program, std::string_view tail);

}  // namespace zukira::platform
