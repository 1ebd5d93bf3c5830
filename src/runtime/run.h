// The run: the program-wide state that the procedures share, the console, the
// open files and the error trap's own state. One Run exists per start of the
// program and is passed to every procedure that needs it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/dos_process.h"
#include "runtime/head_table.h"

namespace zukira::platform {
class Dos;
}  // namespace zukira::platform

namespace zukira {

// Program-wide variables: strings start empty, integers at 0.
struct ProgramState {
  std::string CfgName;
  std::string CmdArg;
  std::int16_t BatPos = 0;
  std::string TargetName;
  std::string CfgDir;
  zukira::HeadTable HeadTable;
  // How LoadCfg learns that the open of ZUKIRA.CFG failed: LoadCfg sets it
  // to 0, the error trap (ErrorTrap) sets it to 1 on every error, and
  // NO.53 resumes at the step after the open, where LoadCfg reads it.
  std::int16_t CfgMissing = 0;
  std::int16_t ErrNo = 0;
};

// The error trap's own state.
struct TrapState {
  bool armed = false;
  bool active = false;                // while set, a raised error is untrapped
  std::int16_t current_error = 0;     // the error being handled; 0 for none
  std::uint32_t stopped_at_step = 0;  // where the failing step stood
};

// Open files by file number, 1 up.
class OpenFiles {
 public:
  static constexpr std::int16_t kMaxFiles = 15;

  // The lowest file number that no open file uses; 0 when all are taken.
  std::int16_t FreeNumber() const;
  void Attach(std::int16_t number, platform::FileHandle handle);
  std::optional<platform::FileHandle> HandleOf(std::int16_t number) const;
  void CloseAll(platform::DosFiles& dos);

 private:
  std::array<std::optional<platform::FileHandle>, kMaxFiles + 1> handles_{};
};

struct Run {
  explicit Run(platform::Dos& machine);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The machine, by the interface that each part uses: the files for the
  // configuration file's reader, the console (with the PC-9801 console's
  // state) for the console model and the reports of the ends, the process
  // for the command tail, the environment, the interpreter and the end.
  platform::DosFiles& dos_files;
  platform::DosConsole& dos_console;
  platform::DosProcess& dos_process;
  // Raised by the machine when something may be there for the break check.
  platform::DosConsole::Flag attention = 1;
  Console con;
  ProgramState state;
  TrapState trap;
  OpenFiles files;
  std::uint32_t steps = 0;  // steps begun so far; names the place of a stop
};

}  // namespace zukira
