// What the wrapper does, on every host: its command line, the program on the
// base name, the launch script it accepts, and why it runs nothing. How the
// program is started, how the command runs and where files are is the host's
// side (WrapperHost): zukira_run.cc on a Unix host, zukira_win.cc on Windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "wrapper/cfg_location.h"
#include "wrapper/options.h"

namespace zukira::wrapper {

// The wrapper's own exit statuses, as env, nohup and timeout have them.
inline constexpr int kWrongUse = 2;
inline constexpr int kNothingRun = 125;
inline constexpr int kCannotRun = 126;
inline constexpr int kNotFound = 127;

// The host's side of one run.
class WrapperHost {
 public:
  virtual ~WrapperHost() = default;

  // What the command line asks for, once it is read, before anything runs
  // (--raw decides whether the program's output is converted).
  virtual void Prepare(const Invocation& invocation) = 0;

  // Host texts: the arguments, the paths, the names in messages.
  virtual const platform::HostCharset& charset() const = 0;
  // The base name of a name as typed (its last non-empty path component).
  virtual std::optional<std::string> BaseNameOf(const std::string& name) const = 0;
  // Whether the program was found where the wrapper looks for it.
  virtual bool has_program() const = 0;
  // Says where the program was looked for.
  virtual void SayProgramNotFound() = 0;
  // Starts the program with its one argument and waits for it. False, with
  // the reason said, when it could not run or did not end by itself.
  virtual bool RunProgram(const std::string& argument) = 0;
  // Whether a break (a signal, a console control event) has come; asked while
  // waiting for the directory lock too.
  using Poll = bool (*)();
  virtual Poll interrupted() const = 0;
  virtual void SayInterrupted() = 0;
  // The host path of the launch script in the current directory; empty when
  // it cannot be told.
  virtual std::string LaunchScriptPath() = 0;
  // Where the program looks for its configuration, and the bytes of a
  // configuration file: why the program wrote no launch script is told
  // from them.
  virtual CfgLocation LocateConfiguration() = 0;
  virtual std::optional<std::string> ReadConfiguration(const std::string& host_path) = 0;
  virtual int RunCheck(const std::optional<std::string>& file) = 0;
  virtual int RunInit() = 0;
  // zukira --edit; a host without it says so (status 2).
  virtual int RunEdit();
  // The command that the script chose (host text) on the name as typed, or
  // with dry_run the line that would run. Returns the wrapper's status; a
  // host that replaces itself with the command does not return.
  virtual int RunCommand(const std::string& command, const std::string& name, bool dry_run) = 0;
};

// One line on standard error, after what the program has shown.
void Say(const std::string& message);
void ShowUsage();

// The whole run; args are the arguments after the wrapper's own name.
// Returns the exit status.
int RunWrapper(WrapperHost& host, const std::vector<std::string>& args);

}  // namespace zukira::wrapper
