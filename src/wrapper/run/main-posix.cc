// zukira: the command that users type, for a Unix host.
//
// For each name it makes a directory of the run's own (mode 0700, under
// $XDG_RUNTIME_DIR, $TMPDIR or /tmp), starts the program there on the base
// name, one blank and "/BAT", and waits for it. Afterwards it runs exactly
// the command that the program chose, or nothing:
//   - only when the program left ZUKIRAEX.BAT in that directory, a regular
//     file of this user's, and
//   - only when the script is one line: the command of the entry that
//     ZUKIRA.CFG has for the name, one blank, the TargetName that the
//     program forms from the base name, and CR LF.
// The directory is removed, and the command runs in the user's directory as
//   sh -c 'COMMAND "$1"' zukira NAME
// so that the name reaches it as one argument that no shell reads. No other
// text of the script is ever handed to a shell. In every other case nothing
// runs, one line on standard error says why, and the status is 125.
//
// The program's screen goes to the terminal (standard output, else standard
// error), or converted to standard error; the command gets the wrapper's own
// standard input and output. The program reads keys from the terminal only
// when standard input is that terminal too; otherwise from /dev/null. A run
// in the background (the wrapper's process group is not the terminal's
// foreground group) is no conversation: the screen goes converted to
// standard error and the keys come from /dev/null, so that nothing touches
// the terminal's modes. When the program of a run on the terminal ends by a
// signal, or leaves the terminal's settings changed, the wrapper puts them
// back as it found them before it says anything.
// (wrapper_rules.cc holds these rules; this file and the other -posix files
// are the Unix host's side.)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "dispatch/launch.h"
#include "errors/basic_error.h"
#include "platform/charset.h"
#include "platform/start-posix.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/check/check-posix.h"
#include "wrapper/edit/edit-posix.h"
#include "wrapper/launch/launch_line.h"
#include "wrapper/run/host_base.h"
#include "wrapper/run/options.h"
#include "wrapper/run/wrapper_rules.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/system/process-posix.h"
#include "wrapper/system/script_file.h"
#include "wrapper/system/signals-posix.h"
#include "wrapper/system/terminal-posix.h"
#include "wrapper/system/write-posix.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n-posix.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/output.h"
#include "wrapper/text/quote.h"
#include "wrapper/text/visible.h"

#ifndef ZUKIRA_LOCALEDIR_FROM_BINDIR
#define ZUKIRA_LOCALEDIR_FROM_BINDIR "../share/locale"
#endif


namespace {

constexpr const char* kProgramName = "zukira";

using zukira::platform::HostCharset;
using zukira::platform::kEndReportVariable;
using zukira::platform::NamesEndReport;
using zukira::platform::ParseEndReport;
using namespace zukira::wrapper;

// Where the program's screen goes.
enum class Screen {
  kTerminal,   // straight to a terminal (or to /dev/null): screen_fd
  kConverted,  // through a pipe, converted (or raw) to standard error
  kKept,       // -q: through a pipe, kept until it is known whether to show it
};

// What the Unix host's side of a run knows besides the run's own state
// (WrapperRun).
struct PosixSide {
  Screen screen = Screen::kConverted;
  int screen_fd = 2;                    // kTerminal: the terminal's descriptor
  bool keys_from_terminal = false;      // the program's standard input is fd 0
  std::vector<std::string> environment; // the program's, settings made absolute
  signals::Found signals_found{};       // restored in every child
};

// The program and the catalogs: in ../libexec/zukira and the locale
// directory of an installed tree, or beside the wrapper in the build tree.
void FindProgramAndCatalogs(WrapperRun& run, const char* argv0) {
  std::string self = SelfPath(argv0);
  run.self_dir = self.substr(0, self.rfind('/'));
  if (run.self_dir.empty()) run.self_dir = "/";
  const std::string dir = run.self_dir + "/";
  const TreeLayout layouts[] = {
      {dir + "../libexec/zukira/" + kProgramName, dir + ZUKIRA_LOCALEDIR_FROM_BINDIR},
      {dir + kProgramName, dir + "locale"},
  };
  run.tree = FindTheTree(layouts, [&](const std::string& program) {
    bool usable = access(program.c_str(), X_OK) == 0 && !SameFile(program, self);
    return usable ? std::optional<std::string>(program) : std::nullopt;
  });
}

struct ProgramEnd {
  bool started = false;
  int exec_error = 0;  // why it could not be started
  int status = 0;      // as waitpid gives it
};

// Starts the program with its one argument in dir and waits for it: it
// stands in the directory that the wrapper holds, entered by its
// descriptor. A piped screen is read until the program closes it.
// posix_spawn starts it without copying the wrapper, and says itself why it
// could not.
ProgramEnd RunTheProgram(WrapperRun& run, PosixSide& side, const std::string& argument,
                         const RunDirectory& dir) {
  ProgramEnd end;
  run.program_end.reset();
  const bool piped = side.screen != Screen::kTerminal;
  int out[2] = {-1, -1};
  // The program's end report comes on a pipe of its own, whose write end the
  // program alone holds while it runs.
  int report[2] = {-1, -1};
  if ((piped && pipe2(out, O_CLOEXEC) != 0) || pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0) {
    end.exec_error = errno;
    for (int fd : {out[0], out[1]}) {
      if (fd >= 0) close(fd);
    }
    return end;
  }
  std::string report_entry = std::string(kEndReportVariable) + "=" + std::to_string(report[1]);
  std::vector<char*> envp;
  for (std::string& entry : side.environment) {
    if (!NamesEndReport(entry)) envp.push_back(entry.data());
  }
  envp.push_back(report_entry.data());
  envp.push_back(nullptr);
  std::string program = *run.tree.program;
  char* args[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = posix_spawn_file_actions_init(&actions);
  if (error == 0) {
    error = posix_spawnattr_init(&attributes);
    if (error != 0) posix_spawn_file_actions_destroy(&actions);
  }
  // A start that fails leaves no pipe behind.
  auto failed = [&](int why) {
    end.exec_error = why;
    for (int fd : {out[0], out[1], report[0], report[1]}) {
      if (fd >= 0) close(fd);
    }
    return end;
  };
  if (error != 0) return failed(error);
  error = posix_spawn_file_actions_addfchdir_np(&actions, static_cast<int>(dir.held()));
  if (error == 0 && !side.keys_from_terminal) {
    error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (error == 0) {
    error = posix_spawn_file_actions_adddup2(&actions, piped ? out[1] : side.screen_fd, 1);
  }
  const sigset_t defaults = signals::DefaultAsFound(side.signals_found);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &side.signals_found.mask);
  if (error == 0) {
    error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // Taken before the program can change anything, and put back as soon as
  // it has ended, however it ended.
  std::optional<TerminalSettings> found;
  if (side.screen == Screen::kTerminal) {
    found = TerminalSettings::Take(side.keys_from_terminal ? 0 : side.screen_fd);
  }
  pid_t child = -1;
  // The one descriptor that the program keeps besides its standard streams.
  if (error == 0 && fcntl(report[1], F_SETFD, 0) != 0) error = errno;
  // A break signal that came after the start but before the handler knows
  // the child would be recorded and never passed on, and the program would
  // wait on: the signals are held until then (the program itself starts
  // with the mask that the wrapper found).
  const sigset_t breaks = signals::Breaks();
  sigset_t mask_found;
  sigprocmask(SIG_BLOCK, &breaks, &mask_found);
  if (error == 0) error = posix_spawn(&child, args[0], &actions, &attributes, args, envp.data());
  if (error == 0) signals::ForwardTo(child);
  sigprocmask(SIG_SETMASK, &mask_found, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return failed(error);
  close(report[1]);
  if (piped) {
    close(out[1]);
    OutputConverter converter(run.charset);
    bool reader_there = true;
    char buffer[16384];
    while (true) {
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::string_view bytes(buffer, static_cast<std::size_t>(n));
      if (side.screen == Screen::kKept) {
        run.kept_screen.append(bytes);
      } else if (reader_there) {
        // Once the reader has gone the output is still drained, so that the
        // program never waits on a full pipe.
        reader_there = WriteAll(2, run.convert ? converter.Feed(bytes) : std::string(bytes));
      }
    }
    if (side.screen == Screen::kConverted && reader_there && run.convert) {
      // The last line, which the program may have left without its line
      // end ("*Break*"): the wrapper's own lines begin on a line of their
      // own.
      std::string last = converter.Finish();
      if (!last.empty()) last += '\n';
      WriteAll(2, last);
    }
    close(out[0]);
  }
  while (waitpid(child, &end.status, 0) < 0) {
    if (errno != EINTR) break;
  }
  signals::ForwardTo(0);
  if (found) found->PutBack();
  // The program has written its line before it ended, or never will.
  char line[128];
  ssize_t n = read(report[0], line, sizeof line);
  if (n > 0) run.program_end = ParseEndReport(std::string_view(line, static_cast<std::size_t>(n)));
  close(report[0]);
  end.started = true;
  return end;
}

// False, with the reason said, when the program could not run or did not
// end by itself.
bool ProgramRan(WrapperHost& host, const ProgramEnd& end, const RunDirectory& dir) {
  WrapperRun& run = host.run();
  if (!end.started || WIFSIGNALED(end.status)) run.program_end.reset();
  if (!end.started) {
    // The directory it was to stand in may be what failed.
    if (SaidRunDirectoryFault(host, dir)) return false;
    host.Say(Format(_("cannot start the program %s: %s"),
                    VisibleHostText(*run.tree.program, run.charset).c_str(),
                    ErrorText(end.exec_error)));
    return false;
  }
  if (WIFSIGNALED(end.status)) {
    host.Say(Format(_("the program was ended by signal %d (%s); no command was run"),
                    WTERMSIG(end.status), SignalText(WTERMSIG(end.status))));
    return false;
  }
  return true;
}

// What a dry run prints: the command line as a shell would need it.
std::string DryRunLine(const WrapperRun& run, const std::string& command,
                       const std::string& argument) {
  std::string word = ShellWord(argument, run.charset);
  if (IsPrintable(command, run.charset)) return command + " " + word + "\n";
  // A command with bytes that must not reach a terminal: the exact form that
  // would run, quoted.
  const std::vector<std::string> call = ShellCall(command, kProgramName, argument);
  return "sh -c " + ShellWord(call[2], run.charset) + " " + call[3] + " " + word + "\n";
}

// The Unix host's side of a run.
class PosixHost final : public HostBase {
 public:
  PosixHost(WrapperRun& run, const signals::Found& signals_found) : HostBase(run) {
    side_.signals_found = signals_found;
  }

  void Prepare() override {
    WrapperRun& run = this->run();
    const Invocation& invocation = run.invocation;
    // --check, --init and --edit read the locale's charset themselves.
    if (invocation.mode != Mode::kRun) PrepareMessages();
    // A pause waits on the terminal of standard input, and only in the
    // foreground: elsewhere --pause changes nothing.
    run.pauses = invocation.mode == Mode::kRun && invocation.pause != PauseWhen::kNever &&
                 isatty(0) && InForeground(0);
    if (KeepsScreen(invocation, run.pauses)) {
      side_.screen = Screen::kKept;
    } else if (isatty(1)) {
      side_.screen = Screen::kTerminal;
      side_.screen_fd = 1;
    } else if (isatty(2)) {
      side_.screen = Screen::kTerminal;
      side_.screen_fd = 2;
    } else if (IsNullDevice(2)) {
      // Nobody reads it: the program writes there itself, with nothing to
      // convert.
      side_.screen = Screen::kTerminal;
      side_.screen_fd = 2;
    } else {
      side_.screen = Screen::kConverted;
    }
    if (side_.screen == Screen::kTerminal && !InForeground(side_.screen_fd)) {
      side_.screen = Screen::kConverted;
    }
    // Only a piped screen is converted: a terminal's needs no charset.
    run.convert =
        side_.screen != Screen::kTerminal && !invocation.raw && !run.charset.is_shift_jis();
    side_.keys_from_terminal =
        side_.screen == Screen::kTerminal && SameTerminal(0, side_.screen_fd);
    side_.environment = ProgramEnvironment(run.charset);
  }
  std::optional<std::string> BaseNameOf(const std::string& name) const override {
    return BaseName(name);
  }
  bool RunProgram(const std::string& argument, const RunDirectory& dir) override {
    run().kept_screen.clear();
    return ProgramRan(*this, RunTheProgram(run(), side_, argument, dir), dir);
  }
  void WaitForKey(const std::function<void()>& prompt) override { WaitForOneKey(0, prompt); }
  bool interrupted() const override { return signals::Interrupted(); }
  void SayInterrupted() override {
    Say(Format(_("interrupted by signal %d (%s); no command was run"), signals::Received(),
        SignalText(signals::Received())));
  }
  std::optional<CommandSearch> command_search() const override {
    return ShellCommandSearch(run().charset);
  }
  int RunEdit() override {
    return zukira::wrapper::RunEdit(run().self_dir, run().invocation.quiet,
                                    EditorStart{side_.signals_found});
  }

  int RunCommand(const std::string& command, const std::string& name, bool dry_run,
                 bool last) override {
    const std::string argument_for_command = NameForCommand(name);
    if (dry_run) {
      std::string line = DryRunLine(run(), command, argument_for_command);
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
      return 0;
    }
    std::vector<std::string> call = ShellCall(command, kProgramName, argument_for_command);
    const std::string& shell = call[0];
    std::vector<char*> args;
    for (std::string& arg : call) args.push_back(arg.data());
    args.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    // A break that has come, however late, means that the command does not
    // start: the break signals are held while the record is read, and let
    // through only with their dispositions as found, so that one arriving
    // after the check ends the wrapper (or the command) by its own action.
    // The command gets the mask that the wrapper found.
    const sigset_t breaks = signals::Breaks();
    sigset_t found_mask;
    sigprocmask(SIG_BLOCK, &breaks, &found_mask);
    if (signals::Interrupted()) {
      sigprocmask(SIG_SETMASK, &found_mask, nullptr);
      SayInterrupted();
      return kNothingRun;
    }
    if (last) {
      signals::RestoreAsFound(side_.signals_found);
      GiveLanguageBack();
      execv(args[0], args.data());
      int error = errno;
      LimitLanguageToNames();
      Say(Format(_("cannot run %s: %s"), shell.c_str(), ErrorText(error)));
      return error == ENOENT ? kNotFound : kCannotRun;
    }
    pid_t child = fork();
    if (child == 0) {
      signals::RestoreAsFound(side_.signals_found);
      GiveLanguageBack();
      execv(args[0], args.data());
      _exit(errno == ENOENT ? kNotFound : kCannotRun);
    }
    if (child < 0) {
      int error = errno;
      sigprocmask(SIG_SETMASK, &found_mask, nullptr);
      Say(Format(_("cannot run %s: %s"), shell.c_str(), ErrorText(error)));
      return kCannotRun;
    }
    signals::ForwardTo(child);
    sigprocmask(SIG_SETMASK, &found_mask, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) break;
    }
    signals::ForwardTo(0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }

 private:
  PosixSide side_;
};

}  // namespace

int main(int argc, char** argv) {
  // Descriptors 0 to 2 closed at start are opened on /dev/null before any
  // pipe or file is opened, so that none of them is ever one of our own.
  zukira::platform::OpenClosedStandardStreams();
  // No catalog is read from a directory that LANGUAGE names.
  LimitLanguageToNames();
  const signals::Found signals_found = signals::Install();
  WrapperRun run;
  // The locale is set up by the first message or the first text that is not
  // ASCII (PrepareMessages, HostCharset::FromEnvironment): a run that only
  // runs its command never loads it.
  run.charset = HostCharset::FromEnvironment();
  FindProgramAndCatalogs(run, argv[0]);
  BindCatalogs(run.tree.locale_dir);

  PosixHost host(run, signals_found);
  return RunWrapper(host, std::vector<std::string>(argv + 1, argv + argc));
}
