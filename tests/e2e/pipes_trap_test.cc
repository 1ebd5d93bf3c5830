// Breaks and stops with standard output redirected: the break message and
// the stop report go into the output, and nothing waits for a key after
// them. Control bytes that come through a piped standard input are keys.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::DefaultDirectoryReport;
using test::DirectoryReport;
using test::EmptyTableReport;
using test::HelpScreen;
using test::MissingNameRefusal;
using test::NotFoundReport;
using test::Readable;
using test::RefusalHitAnyLine;
using test::StartRefusal;
using test::TableHeading;

using Clock = std::chrono::steady_clock;

// The program with standard output and standard error on pipes and standard
// input on a pipe that the test holds open: the program sees the bytes given
// and then no end of input, so a key wait can only end by a key or a break.
class HeldInputRun {
 public:
  HeldInputRun(const Options& options, std::string_view input) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    std::vector<std::string> argv = {options.program};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env;
    for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      DefaultSignals();
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
      execve(options.program.c_str(), argp.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    out_ = out[0];
    err_ = err[0];
    // The few bytes given fit the pipe at once.
    if (!input.empty()) {
      EXPECT_EQ(write(input_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    }
  }

  ~HeldInputRun() {
    if (!ended_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
    for (int fd : {input_, out_, err_}) {
      if (fd >= 0) close(fd);
    }
  }

  HeldInputRun(const HeldInputRun&) = delete;
  HeldInputRun& operator=(const HeldInputRun&) = delete;

  // True when standard output holds text before the time is up.
  bool WaitForOutput(std::string_view text, int timeout_ms = 10000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (result_.out.find(text) == std::string::npos) {
      if (!Collect(deadline)) return false;
    }
    return true;
  }

  void Signal(int signal_number) { kill(pid_, signal_number); }

  // Waits for the program to end by itself, standard input still open;
  // kills it when the time is up.
  Result Finish(int timeout_ms = 5000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_open_ || err_open_) {
      if (!Collect(deadline)) break;
    }
    int status = 0;
    while (true) {
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) break;
      if (Clock::now() >= deadline) {
        result_.timed_out = true;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      poll(nullptr, 0, 10);
    }
    ended_ = true;
    result_.exited = !result_.timed_out && WIFEXITED(status);
    result_.status = result_.exited ? WEXITSTATUS(status) : -1;
    return result_;
  }

 private:
  // Reads what is there; false when the time is up or both pipes are closed.
  bool Collect(Clock::time_point deadline) {
    if (!out_open_ && !err_open_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result_.timed_out = true;
      return false;
    }
    pollfd fds[2] = {{out_open_ ? out_ : -1, POLLIN, 0}, {err_open_ ? err_ : -1, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) <= 0) return true;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(got));
      } else {
        (i == 0 ? out_open_ : err_open_) = false;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1, out_ = -1, err_ = -1;
  bool out_open_ = true, err_open_ = true, ended_ = false;
  Result result_;
};

// A key wait, how the test reaches it, and everything printed before it.
struct WaitCase {
  const char* label;
  std::vector<std::string> args;
  std::function<Env(const TempDir&)> setup;
  std::function<std::string(const TempDir&)> before;
  int signal_number;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.label; }

class PipesTrapBreak : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PipesTrapBreak, EndsTheKeyWaitWithTheBreakMessage) {
  TempDir dir;
  std::string earlier = "echo earlier\r\n";
  dir.Write("ZUKIRAEX.BAT", earlier);
  Env env = GetParam().setup(dir);
  std::string before = BannerLine() + GetParam().before(dir);
  HeldInputRun run(OptionsIn(dir, GetParam().args, env), "");
  ASSERT_TRUE(run.WaitForOutput(before)) << "no key wait came";
  run.Signal(GetParam().signal_number);
  Result result = run.Finish();
  ExpectCleanEnd(result);
  // The message starts its own line, since the acknowledgement line ended,
  // and nothing after it asks for a key.
  EXPECT_EQ(result.out, before + "*Break*") << Readable(result.out);
  EXPECT_EQ(ReadFile(dir / "ZUKIRAEX.BAT"), earlier);
}

const WaitCase kPipesTrapBreakCases[] = {
    WaitCase{"StartRefusal", {}, NoEnv, [](const TempDir&) { return StartRefusal(); }, SIGINT},
    WaitCase{"MissingNameRefusal", {"/BAT"}, NoEnv,
             [](const TempDir&) { return MissingNameRefusal(); }, SIGINT},
    WaitCase{"Help", {"/H", "/BAT"}, NoEnv,
             [](const TempDir&) { return HelpScreen(); }, SIGINT},
    WaitCase{"NotFoundReport", {"MEMO.TXT", "/BAT"}, NoEnv,
             [](const TempDir&) { return DefaultDirectoryReport() + NotFoundReport(); },
             SIGINT},
    WaitCase{"EmptyTableReport", {"MEMO.TXT", "/BAT"},
             [](const TempDir& d) {
               d.Write("cfg/ZUKIRA.CFG", "' MEMO,cat\r\n");
               return Env{{"ZUKIRA", d / "cfg"}};
             },
             [](const TempDir& d) {
               return DirectoryReport(d / "cfg") + TableHeading() + EmptyTableReport();
             },
             SIGINT},
    WaitCase{"Terminate", {}, NoEnv, [](const TempDir&) { return StartRefusal(); }, SIGTERM},
    WaitCase{"HangUp", {}, NoEnv, [](const TempDir&) { return StartRefusal(); }, SIGHUP},
    WaitCase{"Quit", {}, NoEnv, [](const TempDir&) { return StartRefusal(); }, SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(
    Waits, PipesTrapBreak,
    ::testing::ValuesIn(kPipesTrapBreakCases),
    ByLabel());

// The stop report goes into the redirected output with CR LF line ends, and
// the run ends by itself although standard input never ends.
TEST(PipesTrapStop, ReportGoesIntoTheOutputAndNothingWaits) {
  TempDir dir;
  HeldInputRun run(OptionsIn(dir, {"MEMO.TXT", "/BAT"}, {{"ZUKIRA", dir / "missing"}}), "");
  Result result = run.Finish();
  ASSERT_NO_FATAL_FAILURE(ExpectStop(result, BannerLine() + DirectoryReport(dir / "missing"), 76));
  for (std::size_t at = result.out.find('\n'); at != std::string::npos; at = result.out.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && result.out[at - 1] == '\r') << "bare line feed at byte " << at;
  }
}

struct KeyByteCase {
  const char* label;
  char byte;
  bool printer;  // ZUKIRA_PRINTER names a file
};
void PrintTo(const KeyByteCase& c, std::ostream* os) { *os << c.label; }

class PipesTrapKeyBytes : public ::testing::TestWithParam<KeyByteCase> {};

// Twenty bytes: nineteen are the typed-ahead keys that the wait throws away,
// the twentieth is the key it waits for. A byte that were taken for a break,
// a pause or a printer toggle would leave the wait hanging or print more.
TEST_P(PipesTrapKeyBytes, AreOrdinaryKeys) {
  TempDir dir;
  Env env;
  if (GetParam().printer) env["ZUKIRA_PRINTER"] = dir / "printer.out";
  HeldInputRun run(OptionsIn(dir, {}, env), std::string(20, GetParam().byte));
  Result result = run.Finish();
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, BannerLine() + StartRefusal()) << Readable(result.out);
  std::optional<std::string> printed = ReadFile(dir / "printer.out");
  EXPECT_TRUE(!printed || printed->empty()) << Readable(*printed);
}

constexpr KeyByteCase kPipesTrapKeyBytesCases[] = {
    KeyByteCase{"CtrlPWithoutPrinter", '\x10', false},
    KeyByteCase{"CtrlPWithPrinter", '\x10', true},
    KeyByteCase{"CtrlC", '\x03', false},
    KeyByteCase{"CtrlS", '\x13', false},
    KeyByteCase{"CtrlBackslash", '\x1c', false},
};

INSTANTIATE_TEST_SUITE_P(
    Bytes, PipesTrapKeyBytes,
    ::testing::ValuesIn(kPipesTrapKeyBytesCases),
    ByLabel());

// With fewer than twenty bytes the wait goes on (the pipe stays open) until a
// break ends it: the bytes were all taken as the keys typed ahead.
TEST(PipesTrapKeyBytesShort, NineteenBytesLeaveTheWaitOpen) {
  TempDir dir;
  HeldInputRun run(OptionsIn(dir, {}), std::string(19, '\x10'));
  ASSERT_TRUE(run.WaitForOutput(RefusalHitAnyLine()));
  run.Signal(SIGINT);
  Result result = run.Finish();
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, BannerLine() + StartRefusal() + "*Break*") << Readable(result.out);
}

}  // namespace
}  // namespace zukira::e2e
