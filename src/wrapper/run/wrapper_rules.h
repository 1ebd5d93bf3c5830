// What the wrapper does, on every host: its command line, the program on the
// base name of each name in a directory of the run's own, the launch script
// it accepts, and why it runs nothing. How the program is started, how the
// command runs and where files are is the host's side, which the rules
// reach through the WrapperHost they are given (wrapper_host.h) and no
// other way: main-posix.cc on a Unix host, main-win32.cc on Windows.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wrapper/check/entry_match.h"
#include "wrapper/run/wrapper_host.h"
#include "wrapper/system/exit_status.h"
#include "wrapper/system/run_dir.h"

namespace zukira::wrapper {

// The longest command tail that an MS-DOS command line carries: 127 bytes
// before its CR, the first of them the blank before the argument.
inline constexpr std::size_t kMaxProgramArgument = 126;

// The first layout whose program the host says is there (program_at gives
// the path to start it by: an executable file that is not the wrapper
// itself), or no program and the first layout's catalogs.
FoundTree FindTheTree(std::span<const TreeLayout> layouts,
                      const std::function<std::optional<std::string>(const std::string&)>& program_at);

// What the wrapper's own reading of the configuration found for a name.
struct EntryLookup {
  enum class Outcome {
    kMatched,     // match tells what the program will do
    kNoFile,      // the program will report the missing file or directory
    kUnreadable,  // the file is there, but is no file to read (why says so)
    kInterrupted, // a break came while reading
    kRefused,     // nothing may be run from the file (why says so)
  } outcome = Outcome::kNoFile;
  EntryMatch match;
  std::string why;  // kUnreadable, kRefused: host text
};

// When the run directory can no longer serve (it has vanished, or cannot be
// entered), says so and gives true.
bool SaidRunDirectoryFault(WrapperHost& host, const RunDirectory& dir);
void ShowUsage();
// The wrapper's help, on standard output.
void ShowWrapperHelp();
void ShowVersion();

// The whole run; args are the arguments after the wrapper's own name.
// Returns the exit status.
int RunWrapper(WrapperHost& host, const std::vector<std::string>& args);

}  // namespace zukira::wrapper
