// zukira: the command that users type, for a Unix host.
//
// It starts the program on the base name of the file, one blank and "/BAT",
// in the current directory, and waits for it. Afterwards it runs exactly the
// command that the program chose, or nothing:
//   - only when this run's program wrote ZUKIRAEX.BAT anew (its identity
//     compared before and after, under a lock on the directory that keeps
//     other zukira runs out), and
//   - only when the script is one line: a command, one blank, the TargetName
//     that the program forms from the base name, and CR LF.
// Then the script is removed and the command runs as
//   sh -c 'COMMAND "$1"' zukira NAME
// so that the name reaches it as one argument that no shell reads. No other
// text of the script is ever handed to a shell. In every other case nothing
// runs, one line on standard error says why, and the status is 125.
// (wrapper/flow.cc holds these rules; this file is the Unix host's side.)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dispatch/launch.h"
#include "errors/basic_error.h"
#include "platform/charset.h"
#include "platform/host_start.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/check.h"
#include "wrapper/edit.h"
#include "wrapper/flow.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/init.h"
#include "wrapper/launch_line.h"
#include "wrapper/options.h"
#include "wrapper/output.h"
#include "wrapper/quote.h"
#include "wrapper/script_file.h"
#include "wrapper/signals.h"
#include "wrapper/visible.h"

#ifndef ZUKIRA_LOCALEDIR_FROM_BINDIR
#define ZUKIRA_LOCALEDIR_FROM_BINDIR "../share/locale"
#endif

namespace {

constexpr const char* kProgramName = "zukira";

using zukira::platform::HostCharset;
using namespace zukira::wrapper;

// Everything one run of the wrapper knows.
struct WrapperRun {
  Invocation invocation;
  HostCharset charset = HostCharset::Utf8();
  std::string self_dir;                 // the directory of this wrapper
  std::optional<std::string> program;   // the program, when found
  std::string locale_dir;               // the catalogs of the messages
  bool convert_output = false;          // the program's output converted
  signals::Found signals_found{};       // restored in every child
};

std::string SelfPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  std::string name = argv0;
  if (name.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) {
        name = candidate;
        break;
      }
    }
  }
  if (realpath(name.c_str(), buffer) != nullptr) return buffer;
  return name;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The program and the catalogs: in ../libexec/zukira and the locale
// directory of an installed tree, or beside the wrapper in the build tree.
void FindTheTree(WrapperRun& run, const char* argv0) {
  std::string self = SelfPath(argv0);
  run.self_dir = self.substr(0, self.rfind('/'));
  if (run.self_dir.empty()) run.self_dir = "/";
  const std::string dir = run.self_dir + "/";
  struct Layout {
    std::string program;
    std::string locale_dir;
  };
  const Layout layouts[] = {
      {dir + "../libexec/zukira/" + kProgramName, dir + ZUKIRA_LOCALEDIR_FROM_BINDIR},
      {dir + kProgramName, dir + "locale"},
  };
  run.locale_dir = layouts[0].locale_dir;
  for (const Layout& layout : layouts) {
    if (access(layout.program.c_str(), X_OK) == 0 && !SameFile(layout.program, self)) {
      run.program = layout.program;
      run.locale_dir = layout.locale_dir;
      return;
    }
  }
}

// The launch script in the current directory, found as the program's command
// interpreter finds it (names matched without regard to case).
std::string LaunchScriptPath(const HostCharset& charset) {
  HostPaths host(charset);
  auto resolved = host.resolver.ResolveForWrite(zukira::kLaunchScript);
  return resolved.ok() ? *resolved.value : std::string();
}

// Writes all of the bytes; false once the reader has gone.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

struct ProgramEnd {
  bool started = false;
  int exec_error = 0;  // why it could not be started
  int status = 0;      // as waitpid gives it
};

// Starts the program with its one argument and waits for it. With the
// output converted, its standard output is a pipe that the wrapper reads
// until the program closes it.
ProgramEnd RunTheProgram(const WrapperRun& run, const std::string& argument) {
  ProgramEnd end;
  int out[2] = {-1, -1};
  int report[2] = {-1, -1};  // the errno of a failed exec, else closed by it
  if (run.convert_output && pipe2(out, O_CLOEXEC) != 0) {
    end.exec_error = errno;
    return end;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    end.exec_error = errno;
    return end;
  }
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) {
    end.exec_error = errno;
    for (int fd : {out[0], out[1], report[0], report[1]}) {
      if (fd >= 0) close(fd);
    }
    return end;
  }
  if (child == 0) {
    signals::RestoreAsFound(run.signals_found);
    if (run.convert_output) dup2(out[1], 1);
    std::string program = *run.program;
    char* args[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
    execv(args[0], args);
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(kNotFound);
  }
  signals::ForwardTo(child);
  close(report[1]);
  if (run.convert_output) {
    close(out[1]);
    OutputConverter converter(run.charset);
    bool reader_there = true;
    char buffer[16384];
    while (true) {
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::string text = converter.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      // Once the reader has gone the output is still drained, so that the
      // program never waits on a full pipe.
      reader_there = reader_there && WriteAll(1, text);
    }
    if (reader_there) WriteAll(1, converter.Finish());
    close(out[0]);
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  while (waitpid(child, &end.status, 0) < 0) {
    if (errno != EINTR) break;
  }
  signals::ForwardTo(0);
  if (got == static_cast<ssize_t>(sizeof error)) {
    end.exec_error = error;
    return end;
  }
  end.started = true;
  return end;
}

// False, with the reason said, when the program could not run or did not
// end by itself.
bool ProgramRan(const WrapperRun& run, const ProgramEnd& end) {
  if (!end.started) {
    Say(Format(_("cannot start the program %s: %s"),
               VisibleHostText(*run.program, run.charset).c_str(), std::strerror(end.exec_error)));
    return false;
  }
  if (WIFSIGNALED(end.status)) {
    Say(Format(_("the program was ended by signal %d (%s); no command was run"),
               WTERMSIG(end.status), strsignal(WTERMSIG(end.status))));
    return false;
  }
  return true;
}

// A file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& host_path) {
  std::ifstream file(host_path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (!file) return std::nullopt;
  return bytes.str();
}

// What a dry run prints: the command line as a shell would need it.
std::string DryRunLine(const WrapperRun& run, const std::string& command,
                       const std::string& argument) {
  std::string word = ShellWord(argument, run.charset);
  if (IsPrintable(command, run.charset)) return command + " " + word + "\n";
  // A command with bytes that must not reach a terminal: the exact form that
  // would run, quoted.
  return "sh -c " + ShellWord(command + " \"$1\"", run.charset) + " " + kProgramName + " " +
         word + "\n";
}


// The Unix host's side of a run.
class PosixHost final : public WrapperHost {
 public:
  explicit PosixHost(WrapperRun& run) : run_(run) {}

  void Prepare(const Invocation& invocation) override {
    run_.invocation = invocation;
    run_.convert_output =
        !invocation.raw && isatty(1) == 0 && !run_.charset.is_shift_jis();
  }
  const HostCharset& charset() const override { return run_.charset; }
  std::optional<std::string> BaseNameOf(const std::string& name) const override {
    return BaseName(name);
  }
  bool has_program() const override { return run_.program.has_value(); }
  void SayProgramNotFound() override {
    Say(Format(_("cannot find the program: neither %s nor %s is there"),
        VisibleHostText(run_.self_dir + "/../libexec/zukira/" + kProgramName,
                        run_.charset).c_str(),
        VisibleHostText(run_.self_dir + "/" + kProgramName, run_.charset).c_str()));
  }
  bool RunProgram(const std::string& argument) override {
    return ProgramRan(run_, RunTheProgram(run_, argument));
  }
  Poll interrupted() const override { return signals::Interrupted; }
  void SayInterrupted() override {
    Say(Format(_("interrupted by signal %d (%s); no command was run"), signals::Received(),
        strsignal(signals::Received())));
  }
  std::string LaunchScriptPath() override { return ::LaunchScriptPath(run_.charset); }
  CfgLocation LocateConfiguration() override { return LocateCfg(run_.charset); }
  std::optional<std::string> ReadConfiguration(const std::string& host_path) override {
    return ReadWholeFile(host_path);
  }
  int RunCheck(const std::optional<std::string>& file) override {
    return zukira::wrapper::RunCheck(file);
  }
  int RunInit() override { return zukira::wrapper::RunInit(run_.self_dir); }
  int RunEdit() override { return zukira::wrapper::RunEdit(run_.self_dir, run_.signals_found); }

  int RunCommand(const std::string& command, const std::string& name, bool dry_run) override {
    const std::string argument_for_command = NameForCommand(name);
    if (dry_run) {
      std::string line = DryRunLine(run_, command, argument_for_command);
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
      return 0;
    }
    std::string shell_command = command + " \"$1\"";
    std::string shell = "/bin/sh";
    char* args[] = {shell.data(), const_cast<char*>("-c"), shell_command.data(),
                    const_cast<char*>(kProgramName),
                    const_cast<char*>(argument_for_command.c_str()), nullptr};
    std::fflush(stdout);
    signals::RestoreAsFound(run_.signals_found);
    execv(args[0], args);
    int error = errno;
    Say(Format(_("cannot run %s: %s"), shell.c_str(), std::strerror(error)));
    return error == ENOENT ? kNotFound : kCannotRun;
  }

 private:
  WrapperRun& run_;
};

}  // namespace

int main(int argc, char** argv) {
  // Descriptors 0 to 2 closed at start are opened on /dev/null before any
  // pipe or file is opened, so that none of them is ever one of our own.
  zukira::platform::OpenClosedStandardStreams();
  WrapperRun run;
  run.signals_found = signals::Install();
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");

  run.charset = HostCharset::FromLocale();
  FindTheTree(run, argv[0]);
  BindCatalogs(run.locale_dir);

  PosixHost host(run);
  return RunWrapper(host, std::vector<std::string>(argv + 1, argv + argc));
}
