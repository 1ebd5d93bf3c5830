// zukira --pause on a terminal, as a file manager's opener runs it: after a
// run that ran no command, or whose command failed, the program's screen and
// the reason stay in sight until a key is pressed; a run whose command ends
// with 0 goes by quietly; the terminal is left as it was found, and keys
// typed after the one that ends the pause stay for whoever reads next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Lines;

const std::string kPrompt = "zukira: press a key to return";

// A scratch tree: work/ (the current directory) with memo.txt, cfg/
// (ZUKIRA), tmp/ (TMPDIR), and bin/fail, which prints a line and ends
// with 3.
class PauseRun {
 public:
  PauseRun() {
    dir_.Write("work/memo.txt", "a memo\n");
    fail_ = dir_.Write("bin/fail", "#!/bin/sh\necho \"fail saw $1\"\nexit 3\n");
    chmod(fail_.c_str(), 0755);
    dir_.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,cat", "FAIL," + fail_}));
    options_ = OptionsIn(dir_, {}, {{"ZUKIRA", dir_ / "cfg"}, {"TMPDIR", dir_.Mkdir("tmp")}});
    options_.program = ZUKIRA_WRAPPER;
    options_.cwd = dir_ / "work";
  }
  Options With(std::vector<std::string> args) const {
    Options options = options_;
    options.args = std::move(args);
    return options;
  }

 private:
  TempDir dir_;
  std::string fail_;
  Options options_;
};

// The run waits at the prompt, ends at one key with status, and leaves the
// terminal as it was; the keys typed after that key are still to be read.
void ExpectPauseEndedByOneKey(PtySession& session, int status) {
  ASSERT_TRUE(session.WaitFor(kPrompt)) << session.screen();
  session.Pause(300);
  ASSERT_TRUE(session.Running()) << "the run did not wait for a key";
  // An arrow key is one key; what follows it is the next reader's.
  session.Send("\x1b[A");
  session.Pause(100);
  session.Send("after\n");
  Result result = session.Wait();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, status);
  EXPECT_TRUE(SameSettings(session.before(), session.Now())) << "the terminal was left changed";
  EXPECT_EQ(session.UnreadInput(), "after\n");
}

TEST(WrapperPause, AfterARefusalTheScreenAndTheReasonWaitForAKey) {
  PauseRun run;
  PtySession session(run.With({"--pause", "--", "other.txt"}));
  ExpectPauseEndedByOneKey(session, 125);
  const std::string& screen = session.screen();
  // The program's screen, then the reason, then the prompt.
  const std::size_t shown = screen.find(Utf8(u8"ファイル名が条件にひっかかりませんでした"));
  const std::size_t reason = screen.find("zukira: no entry of ZUKIRA.CFG takes OTHER.TXT");
  const std::size_t prompt = screen.find(kPrompt);
  ASSERT_NE(shown, std::string::npos) << screen;
  ASSERT_NE(reason, std::string::npos) << screen;
  EXPECT_LT(shown, reason);
  EXPECT_LT(reason, prompt);
}

TEST(WrapperPause, AfterAFailingCommandItsOutputTheScreenAndItsStatusWaitForAKey) {
  PauseRun run;
  PtySession session(run.With({"--pause", "fail.txt"}));
  ExpectPauseEndedByOneKey(session, 3);
  const std::string& screen = session.screen();
  const std::size_t output = screen.find("fail saw fail.txt");
  const std::size_t shown = screen.find(Utf8(u8"[発見/FAIL]"));
  const std::size_t reason = screen.find("zukira: the command ended with status 3");
  ASSERT_NE(output, std::string::npos) << screen;
  ASSERT_NE(shown, std::string::npos) << screen;
  ASSERT_NE(reason, std::string::npos) << screen;
  EXPECT_LT(output, shown);
  EXPECT_LT(shown, reason);
  EXPECT_LT(reason, screen.find(kPrompt));
}

TEST(WrapperPause, ASuccessGoesByQuietlyUnlessAlways) {
  PauseRun run;
  {
    PtySession session(run.With({"--pause", "memo.txt"}));
    Result result = session.Wait(5000);
    EXPECT_FALSE(result.timed_out) << "the run waited after a success";
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(session.screen().find("a memo"), std::string::npos) << session.screen();
    EXPECT_EQ(session.screen().find(Utf8(u8"実行します>")), std::string::npos)
        << "the screen was shown: " << session.screen();
    EXPECT_EQ(session.screen().find(kPrompt), std::string::npos) << session.screen();
    EXPECT_TRUE(SameSettings(session.before(), session.Now()));
  }
  {
    PtySession session(run.With({"--pause=always", "memo.txt"}));
    ExpectPauseEndedByOneKey(session, 0);
    EXPECT_NE(session.screen().find(Utf8(u8"実行します>cat MEMO.TXT")), std::string::npos)
        << session.screen();
    EXPECT_EQ(session.screen().find("zukira: the command ended"), std::string::npos);
  }
}

TEST(WrapperPause, AnyKeyEndsThePauseAndTheWaitCostsNoCpu) {
  PauseRun run;
  // CTRL+C, CTRL+S and CTRL+Z are keys like any other here; a Japanese
  // character is one key of three bytes.
  for (std::string key : {"\x03", "\x13", "\x1a", "q", "\xe3\x81\x82"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    PtySession session(run.With({"--pause", "other.txt"}));
    ASSERT_TRUE(session.WaitFor(kPrompt)) << session.screen();
    if (key == "q") {
      session.Pause(2000);
      ASSERT_TRUE(session.Running());
    }
    session.Send(key);
    Result result = session.Wait(5000);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited) << "ended by a signal";
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(session.UnreadInput(), "");
    EXPECT_TRUE(SameSettings(session.before(), session.Now()));
    if (key == "q") {
      EXPECT_LT(result.cpu_seconds, 0.1);
    }
  }
}

// A break signal ends the wait as a key does, and the terminal is put back.
TEST(WrapperPause, ABreakSignalEndsTheWait) {
  PauseRun run;
  PtySession session(run.With({"--pause", "other.txt"}));
  ASSERT_TRUE(session.WaitFor(kPrompt)) << session.screen();
  session.Signal(SIGTERM);
  Result result = session.Wait(5000);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 125);
  EXPECT_TRUE(SameSettings(session.before(), session.Now()));
}

// The wait is ready by the time the prompt shows: with each terminal call
// of the wrapper held back for a moment (strace), CTRL+C and CTRL+Z typed,
// or SIGTERM sent, as soon as the prompt shows end the wait as any key does
// (the terminal already takes single keys, and the signal is not lost
// before the wait has begun).
TEST(WrapperPause, TheWaitIsReadyAsThePromptShows) {
  std::optional<std::string> strace = FindHostProgram("strace");
  if (!strace) GTEST_SKIP() << "skipped: no strace";
  PauseRun run;
  for (std::string key : {"\x03", "\x1a", "SIGTERM"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    Options options = run.With({"--pause", "other.txt"});
    std::vector<std::string> args = {"-qq", "-o", "/dev/null", "-e", "trace=ioctl", "-e",
                                     "inject=ioctl:delay_exit=200000", options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.program = *strace;
    options.args = args;
    // The leak check of a sanitizer build cannot run under a tracer.
    options.env["ASAN_OPTIONS"] = "detect_leaks=0";
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor(kPrompt, 30000)) << session.screen();
    if (key == "SIGTERM") {
      const pid_t wrapper = ChildOf(session.pid());
      ASSERT_GT(wrapper, 0);
      kill(wrapper, SIGTERM);
    } else {
      session.Send(key);
    }
    Result result = session.Wait(30000);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(session.UnreadInput(), "");
    EXPECT_TRUE(SameSettings(session.before(), session.Now()));
  }
}

// Without a terminal to wait on, --pause changes nothing: the screen as
// always, the reason, and no wait.
TEST(WrapperPause, WithoutATerminalNothingChanges) {
  PauseRun run;
  Options options = run.With({"--pause", "other.txt"});
  options.stdin_bytes = "k";
  Options plain = run.With({"other.txt"});
  plain.stdin_bytes = "k";
  Result paused = RunPiped(options);
  Result as_always = RunPiped(plain);
  EXPECT_EQ(paused.status, 125);
  EXPECT_EQ(paused.out, as_always.out);
  EXPECT_EQ(paused.err, as_always.err);
  EXPECT_EQ(paused.err.find("press a key"), std::string::npos);
}

}  // namespace
}  // namespace zukira::e2e
