// The one way the wrapper's rules (wrapper_rules.h) reach their host, as
// the program reaches MS-DOS through Dos: a WrapperHost passed in to
// RunWrapper, which carries the state of the run. Each host has its own
// (main-posix.cc, main-win32.cc), with what both do alike written once in
// HostBase (host_base.h); the tests' FakeWrapperHost
// (tests/support/fake_wrapper_host.h) plays one in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/line_reader.h"
#include "platform/charset.h"
#include "platform/dos_path.h"
#include "platform/end_report.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/run/options.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/system/cfg_read.h"
#include "wrapper/system/run_dir.h"

namespace zukira::wrapper {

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

// Everything one run of the wrapper knows that is the same on every host:
// owned by the host's entry, which fills in the first three, and carried
// by its WrapperHost to the rules.
struct WrapperRun {
  platform::HostCharset charset = platform::HostCharset::Utf8();  // of host texts
  std::string self_dir;  // the directory of this wrapper
  FoundTree tree;        // the program and the catalogs
  Invocation invocation;  // what the command line asks for, once it is read
  // Set by the host's Prepare: whether the runs pause after they end
  // (--pause, where a key can be waited for: a foreground run whose
  // standard input is the terminal), and whether a screen that goes
  // through a pipe is converted.
  bool pauses = false;
  bool convert = true;
  // With -q the program's screen of a name's run is kept here: shown (then
  // gone) when no command runs, before the first reason said, and dropped
  // at the end of the name's run.
  std::string kept_screen;
  // What the program of the last run told of its end: nothing when it told
  // nothing (it could not start, or did not end by itself).
  std::optional<platform::EndReport> program_end;
  // Whether a reason has been said since the rules last asked.
  bool reason_said = false;
};

// The host's side of a run.
class WrapperHost {
 public:
  explicit WrapperHost(WrapperRun& run) : run_(run) {}
  virtual ~WrapperHost() = default;
  WrapperHost(const WrapperHost&) = delete;
  WrapperHost& operator=(const WrapperHost&) = delete;

  WrapperRun& run() const { return run_; }

  // One line on standard error, after what the program has shown: a screen
  // that -q kept goes out before it, so that the reason is the last line.
  void Say(const std::string& message);

  // Once run().invocation is read, before anything runs: sets run().pauses
  // and run().convert, and where the program's screen goes.
  virtual void Prepare() = 0;

  // The base name of a name as typed (its last non-empty path component).
  virtual std::optional<std::string> BaseNameOf(const std::string& name) const = 0;
  // The names of the run, from those typed after the options: a host whose
  // programs expand wildcards themselves (Windows) expands them here; where
  // the shell has done it, they are the names as typed.
  virtual std::vector<std::string> NamesOf(const std::vector<std::string>& typed) const {
    return typed;
  }

  // A setting of the host environment.
  virtual std::optional<std::string> Setting(const std::string& name) const = 0;
  // The drives that the settings map, as the program started here maps them.
  virtual const platform::DriveMap& drives() const = 0;
  // Where the program, started here, looks for its configuration.
  virtual CfgLocation LocateCfg() const = 0;
  // The configuration at host_path read for a run (cfg_read.h), with a
  // break check between any two blocks.
  virtual CfgReadEnd ReadConfiguration(const std::string& host_path,
                                       const std::function<void(LineReader::Source)>& use) = 0;
  // A directory for a run of the program (run_dir.h); nothing, with the
  // reason in *why when why is given, when none can be made.
  virtual std::optional<RunDirectory> MakeRunDirectory(std::string* why) = 0;

  // Starts the program with its one argument in dir, the run's own
  // directory, and waits for it; run().program_end and, with -q,
  // run().kept_screen tell what it left. False, with the reason said, when
  // it could not run or did not end by itself.
  virtual bool RunProgram(const std::string& argument, const RunDirectory& dir) = 0;
  // Shows run().kept_screen on standard error, converted as the screen is,
  // and empties it.
  virtual void ShowKeptScreen() = 0;
  // How the shell that runs a command finds its first word; nothing where
  // commands run otherwise (and the host says itself that one is not there).
  virtual std::optional<CommandSearch> command_search() const = 0;
  // The command that the script chose (host text) on the name as typed, or
  // with dry_run the line that would run. last: no name follows, so a host
  // may replace itself with the command. Returns the command's status.
  virtual int RunCommand(const std::string& command, const std::string& name, bool dry_run,
                         bool last) = 0;

  // Whether a break (a signal, a console control event) has come.
  virtual bool interrupted() const = 0;
  virtual void SayInterrupted() = 0;
  // Waits for one key on the terminal, which it leaves as it found it; the
  // prompt is said once the terminal takes keys as keys, so that none typed
  // after the prompt is read as a signal or a line.
  virtual void WaitForKey(const std::function<void()>& prompt) = 0;

  // zukira --check, --init and --edit on this host's files (check.h,
  // init.h, edit.h).
  virtual int RunCheck(const std::optional<std::string>& file) = 0;
  virtual int RunInit() = 0;
  virtual int RunEdit() = 0;

 private:
  WrapperRun& run_;
};

}  // namespace zukira::wrapper
