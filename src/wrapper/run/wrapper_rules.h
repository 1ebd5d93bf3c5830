// What the wrapper does, on every host: its command line, the program on the
// base name of each name in a directory of the run's own, the launch script
// it accepts, and why it runs nothing. How the program is started, how the
// command runs and where files are is the host's side (WrapperHost):
// main-posix.cc on a Unix host, main-win32.cc on Windows.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/end_report.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/check/entry_match.h"
#include "wrapper/system/exit_status.h"
#include "wrapper/run/options.h"
#include "wrapper/system/run_dir.h"

namespace zukira::wrapper {

// The longest command tail that an MS-DOS command line carries: 127 bytes
// before its CR, the first of them the blank before the argument.
inline constexpr std::size_t kMaxProgramArgument = 126;

// Where the program and the message catalogs of a tree are: an installed
// tree's (the program in libexec/zukira beside bin/, the catalogs in the
// locale directory) or the build tree's (beside the wrapper, locale/).
struct TreeLayout {
  std::string program;
  std::string locale_dir;
};
struct FoundTree {
  std::optional<std::string> program;  // the program's path, when found
  std::string locale_dir;
  std::vector<std::string> places;     // where the program was looked for
};
// The first layout whose program the host says is there (program_at gives
// the path to start it by: an executable file that is not the wrapper
// itself), or no program and the first layout's catalogs.
FoundTree FindTheTree(std::span<const TreeLayout> layouts,
                      const std::function<std::optional<std::string>(const std::string&)>& program_at);
// One line for each ZUKIRA_DRIVE_<letter> that maps no drive because it is
// not an absolute path.
void SayUnmappedDrives(const platform::DriveMap& drives, const platform::HostCharset& charset);
// Says where the program was looked for (the installed tree's place, then
// the build tree's).
void SayProgramNotFound(const std::vector<std::string>& places,
                        const platform::HostCharset& charset);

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

// The host's side of one run.
class WrapperHost {
 public:
  virtual ~WrapperHost() = default;

  // What the command line asks for, once it is read, before anything runs.
  virtual void Prepare(const Invocation& invocation) = 0;

  // Host texts: the arguments, the paths, the names in messages.
  virtual const platform::HostCharset& charset() const = 0;
  // The base name of a name as typed (its last non-empty path component).
  virtual std::optional<std::string> BaseNameOf(const std::string& name) const = 0;
  // The names of the run, from those typed after the options: a host whose
  // programs expand wildcards themselves (Windows) expands them here; where
  // the shell has done it, they are the names as typed.
  virtual std::vector<std::string> NamesOf(const std::vector<std::string>& typed) const {
    return typed;
  }
  // Whether the program was found where the wrapper looks for it.
  virtual bool has_program() const = 0;
  // Says where the program was looked for.
  virtual void SayProgramNotFound() = 0;
  // Says what of the settings the program gets differs from the user's
  // (a drive setting that is not an absolute path maps no drive).
  virtual void SaySettingNotes() = 0;
  // Starts the program with its one argument in dir, the run's own
  // directory, and waits for it. False, with the reason said, when it could
  // not run or did not end by itself.
  virtual bool RunProgram(const std::string& argument, const RunDirectory& dir) = 0;
  // What the program of the last run told of its end: nothing when it told
  // nothing (it could not start, or did not end by itself).
  virtual std::optional<platform::EndReport> program_end() const = 0;
  // With -q the program's screen of a name's run is kept: shown (then
  // gone) when no command runs, before the first reason that Say gives, and
  // dropped at the end of the name's run.
  virtual void ShowKeptScreen() = 0;
  virtual void DropKeptScreen() = 0;
  // Whether the runs pause after they end (--pause, where a key can be
  // waited for: a foreground run whose standard input is the terminal).
  virtual bool pauses() const = 0;
  // Waits for one key on the terminal, which it leaves as it found it; the
  // prompt is said once the terminal takes keys as keys, so that none typed
  // after the prompt is read as a signal or a line.
  virtual void WaitForKey(const std::function<void()>& prompt) = 0;
  // Whether a break (a signal, a console control event) has come.
  using Poll = bool (*)();
  virtual Poll interrupted() const = 0;
  virtual void SayInterrupted() = 0;
  // How the shell that runs a command finds its first word; nothing where
  // commands run otherwise (and the host says itself that one is not there).
  virtual std::optional<CommandSearch> command_search() const = 0;
  // zukira --check, --init and --edit on this host's files.
  virtual int RunCheck(const std::optional<std::string>& file) = 0;
  virtual int RunInit() = 0;
  virtual int RunEdit() = 0;
  // The command that the script chose (host text) on the name as typed, or
  // with dry_run the line that would run. last: no name follows, so a host
  // may replace itself with the command. Returns the command's status.
  virtual int RunCommand(const std::string& command, const std::string& name, bool dry_run,
                         bool last) = 0;
};

// One line on standard error, after what the program has shown: during
// RunWrapper, a screen that -q kept goes out before it, so that the reason
// is the last line.
void Say(const std::string& message);
// When the run directory can no longer serve (it has vanished, or cannot be
// entered), says so and gives true.
bool SaidRunDirectoryFault(const RunDirectory& dir, const platform::HostCharset& charset);
void ShowUsage();
// The wrapper's help, on standard output.
void ShowWrapperHelp();
void ShowVersion();

// The whole run; args are the arguments after the wrapper's own name.
// Returns the exit status.
int RunWrapper(WrapperHost& host, const std::vector<std::string>& args);

}  // namespace zukira::wrapper
