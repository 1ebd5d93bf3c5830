// The wrapper on the terminal that it shares with the shell: a run in the
// background is no conversation and never touches the terminal's modes; a
// program that dies leaves the terminal as the wrapper found it; keys are
// read only from the terminal that shows the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/pseudo_terminal.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Lines;

// A scratch tree: work/ (the current directory) with memo.txt, cfg/
// (ZUKIRA, empty until a test writes ZUKIRA.CFG) and tmp/ (TMPDIR).
class Scratch {
 public:
  Scratch()
      : options_(OptionsIn(dir_, {}, {{"ZUKIRA", dir_.Mkdir("cfg")}, {"TMPDIR", dir_.Mkdir("tmp")}})) {
    dir_.Write("work/memo.txt", "a memo\n");
    options_.program = ZUKIRA_WRAPPER;
    options_.cwd = dir_ / "work";
  }
  const TempDir& dir() const { return dir_; }
  Options& options() { return options_; }
  void Config(std::initializer_list<std::string> lines) const {
    dir_.Write("cfg/ZUKIRA.CFG", Lines(lines));
  }

 private:
  TempDir dir_;
  Options options_;
};

// `zukira memo.txt &` at an interactive shell with job control (stty
// -tostop, the default): the run is no conversation, so it never stops for
// the terminal; it runs to Done, its screen shown as text, the command's
// output after it, and the terminal's settings stay as they were.
TEST(WrapperTerminal, ARunInTheBackgroundRunsToDoneAndLeavesTheTerminalAlone) {
  std::optional<std::string> bash = FindHostProgram("bash");
  if (!bash) GTEST_SKIP() << "bash is not installed: this test needs a shell with job control";
  Scratch scratch;
  scratch.Config({"MEMO,cat", "!OTHER!,file"});
  Options options = scratch.options();
  options.program = *bash;
  options.args = {"--norc", "--noprofile", "-i"};
  options.env["PS1"] = "$ ";
  options.env["W"] = ZUKIRA_WRAPPER;
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor("$ ")) << session.screen();
  // wait returns when the job ends, or when it stops (the shell then says
  // so).
  session.Send("stty -tostop; stty -g > ../before; \"$W\" memo.txt & wait $!; jobs -l; "
               "stty -g > ../after; echo END-$((6*7))\n");
  ASSERT_TRUE(session.WaitFor("END-42")) << session.screen();
  session.Send("exit\n");
  const std::string& screen = session.screen();
  EXPECT_NE(screen.find(Utf8(u8"実行します>cat MEMO.TXT")), std::string::npos) << screen;
  EXPECT_NE(screen.find("a memo"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Done"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Stopped"), std::string::npos) << screen;
  std::optional<std::string> before = ReadFile(scratch.dir() / "before");
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(ReadFile(scratch.dir() / "after"), before) << "stty -g changed";
}

// kill -KILL of the program during its key wait: the program never puts the
// terminal back, so the wrapper does, before it says why no command ran (its
// line ends as the terminal's own output processing ends it, CR LF).
TEST(WrapperTerminal, AProgramKilledInItsKeyWaitLeavesTheTerminalAsItWas) {
  Scratch scratch;  // no ZUKIRA.CFG: the program's report waits for a key
  scratch.options().args = {"memo.txt"};
  PtySession session(scratch.options(), /*answer_cursor_query=*/true);
  ASSERT_TRUE(session.WaitFor(" HIT ANY")) << session.screen();
  pid_t program = ChildOf(session.pid());
  ASSERT_GT(program, 0);
  const int flags = fcntl(session.terminal(), F_GETFL);
  EXPECT_NE(flags & O_ASYNC, 0) << "the program watches its terminal";
  kill(program, SIGKILL);
  Result result = session.Wait(5000);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 125);
  EXPECT_NE(result.out.find("zukira: the program was ended by signal 9 (Killed); no command "
                            "was run\r\n"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(SameSettings(session.before(), session.Now()));
  EXPECT_EQ(fcntl(session.terminal(), F_GETFL) & O_ASYNC, 0);
}

// The screen on one terminal and standard input on another: the program
// gets /dev/null for its keys, so its report's key wait ends at once, and
// the other terminal is not touched.
TEST(WrapperTerminal, KeysComeOnlyFromTheTerminalOfTheScreen) {
  test::PseudoTerminal other;
  ASSERT_TRUE(other.ok());
  termios other_before{};
  ASSERT_EQ(tcgetattr(other.terminal(), &other_before), 0);
  Scratch scratch;  // no ZUKIRA.CFG: the program's report waits for a key
  Options options = scratch.options();
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" memo.txt < \"$1\"", ZUKIRA_WRAPPER,
                  ptsname(other.master())};
  PtySession session(options, /*answer_cursor_query=*/true);
  Result result = session.Wait(5000);
  EXPECT_FALSE(result.timed_out) << "the program waited for a key of the other terminal";
  EXPECT_EQ(result.status, 125);
  EXPECT_NE(result.out.find(" HIT ANY"), std::string::npos) << result.out;
  termios other_now{};
  ASSERT_EQ(tcgetattr(other.terminal(), &other_now), 0);
  EXPECT_TRUE(SameSettings(other_before, other_now));
  EXPECT_EQ(other.Unread(), 0);
}

const std::string kClosingPrompt = Utf8(u8"何かキーを押してください");

// Why no command ran, as the program's end tells it: the printer hint only
// after a run that the printer echo stopped with NO.24, and then only when
// no printer is set; a break is no printer's fault.
TEST(WrapperTerminal, ThePrinterHintComesOnlyAfterAStopWithNo24) {
  const std::string kHint =
      "zukira: CTRL+P turned on the printer echo (which sends what the screen shows to the "
      "printer too), but there is no printer, so the run stopped with NO.24. If it was "
      "pressed by mistake, run it again. To keep the echo, set ZUKIRA_PRINTER to the file "
      "that receives it.\r\n";
  const std::string kSeeTheReport = "zukira: no command was run; see the report above\r\n";
  struct Case {
    const char* label;
    std::string typed_ahead;  // before the program starts
    std::string with_answer;  // arriving with the answer to the cursor query
    bool printer_nobody_reads;
    std::string shown;
    bool hint;
  };
  const Case cases[] = {
      {"CTRL+P typed ahead, no printer", "\x10", "", false, "NO.24", true},
      {"CTRL+P typed ahead, a printer that nobody reads", "\x10", "", true, "NO.24", false},
      {"CTRL+C during the run", "", "\x03", false, "*Break*", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch scratch;
    scratch.Config({"MEMO,cat"});
    scratch.options().args = {"memo.txt"};
    if (c.printer_nobody_reads) {
      std::string fifo = scratch.dir() / "printer";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      scratch.options().env["ZUKIRA_PRINTER"] = fifo;
    }
    PtySession session(scratch.options());
    session.AnswerCursorQueryWith("\x1b[1;1R" + c.with_answer);
    session.Send(c.typed_ahead);
    ASSERT_TRUE(session.WaitFor(c.shown)) << session.screen();
    ASSERT_TRUE(session.WaitFor(kClosingPrompt)) << session.screen();
    session.AnswerClosingPrompt();
    Result result = session.Wait(5000);
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(result.out.find(kHint) != std::string::npos, c.hint) << result.out;
    EXPECT_EQ(result.out.find(kSeeTheReport) != std::string::npos, !c.hint) << result.out;
  }
}

// --dos-help ends with 0 when its key wait ends with a key, and with 125, as
// every run that a break ends, when CTRL+C ends it.
TEST(WrapperTerminal, ABreakAtTheDosHelpKeyWaitEndsWith125) {
  struct Case {
    const char* label;
    std::string key;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"a key", "k", 0, ""},
      {"CTRL+C", "\x03", 125, "zukira: the program's help screen was ended by a break\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch scratch;
    scratch.options().args = {"--dos-help"};
    PtySession session(scratch.options(), /*answer_cursor_query=*/true);
    ASSERT_TRUE(session.WaitFor("++ HIT ANY ++")) << session.screen();
    session.Send(c.key);
    if (c.status != 0) {
      ASSERT_TRUE(session.WaitFor(kClosingPrompt)) << session.screen();
      session.AnswerClosingPrompt();
    }
    Result result = session.Wait(5000);
    EXPECT_EQ(result.status, c.status) << result.out;
    std::size_t mark = result.out.find("zukira: ");
    EXPECT_EQ(mark == std::string::npos ? "" : result.out.substr(mark), c.said);
  }
}

// What the shell reads after the run, where the kernel allows TIOCSTI: the
// keys given; elsewhere nothing, and the test says so.
std::string ReachesTheShell(const std::string& keys) {
  if (KernelAllowsTiocsti()) return keys;
  std::cout << TiocstiNote();
  return "";
}

// Keys typed ahead while the shell runs something else, then zukira: the
// program's reader takes every key waiting, and the keys that it leaves
// unread go back, so the shell reads them next. Of 25 keys typed before
// --dos-help, its key wait drops 19 and takes one; the other 5 go back.
TEST(WrapperTerminal, KeysTypedAheadThatTheRunLeavesReachTheShell) {
  struct Case {
    const char* label;
    std::string args;  // of zukira, as shell words
    std::string typed;
    std::string read;  // how the shell reads what follows
    std::string want;
  };
  const Case cases[] = {
      {"echo AHEAD typed during the sleep before a run", "memo.txt", "echo AHEAD\r",
       "IFS= read -r -t 5 line", "echo AHEAD"},
      {"25 keys typed before --dos-help", "--dos-help", "abcdefghijklmnopqrstuvwxy",
       "IFS= read -r -t 5 -n 5 line", "uvwxy"},
  };
  std::optional<std::string> bash = FindHostProgram("bash");
  if (!bash) GTEST_SKIP() << "bash is not installed: this test needs its read -t";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch scratch;
    scratch.Config({"MEMO,cat"});
    Options options = scratch.options();
    options.program = *bash;
    options.args = {"-c", "sleep 1; \"$W\" " + c.args + "; " + c.read +
                              "; printf 'got=[%s]\\n' \"$line\""};
    options.env["W"] = ZUKIRA_WRAPPER;
    PtySession session(options, /*answer_cursor_query=*/true);
    session.Send(c.typed);
    if (c.args == "--dos-help") {
      ASSERT_TRUE(session.WaitFor("++ HIT ANY ++")) << session.screen();
    }
    Result result = session.Wait(15000);
    EXPECT_FALSE(result.timed_out);
    EXPECT_NE(result.out.find("got=[" + ReachesTheShell(c.want) + "]"), std::string::npos)
        << result.out;
    EXPECT_TRUE(SameSettings(session.before(), session.Now()));
  }
}

// The keys that go back are those that the run left unread, as they were
// typed: not the key that ended a wait, not those that the keyboard handler
// acted on (CTRL+P, CTRL+S and the key that ends its pause), not those that
// the terminal's settings would act on (CTRL+D, CTRL+Z, CTRL+V), not those
// that a break drops, and never a byte of a redirected standard input.
TEST(WrapperTerminal, OnlyTheKeysLeftUnreadGoBackAsTyped) {
  struct Case {
    const char* label;
    std::string typed;  // at the report's key wait
    std::string want;   // what the shell reads next
    bool stdin_piped = false;
  };
  const Case cases[] = {
      {"keys behind the wait's key", "kls\r", "ls\n"},
      {"a character as its UTF-8 bytes", Utf8(u8"k表"), Utf8(u8"表")},
      {"keys acted on", "k\x10" "a\x13yb\x04\x1a\x16" "c", "abc"},
      {"keys before a break", "\x03ls\r", ""},
      {"standard input redirected", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch scratch;  // no ZUKIRA.CFG: the program's report waits for a key
    Options options = scratch.options();
    options.args = {"memo.txt"};
    options.env["ZUKIRA_PRINTER"] = scratch.dir() / "printer";  // CTRL+P stops nothing
    if (c.stdin_piped) {
      // The program alone, its keys from a pipe: the wait takes k, and the
      // rest stays in the pipe.
      options.program = "/bin/sh";
      options.args = {"-c", "printf 'kls\\r' | exec \"$0\" 'MEMO.TXT /BAT'", ZUKIRA_PROGRAM};
    }
    PtySession session(options, /*answer_cursor_query=*/true);
    ASSERT_TRUE(session.WaitFor(" HIT ANY")) << session.screen();
    session.Send(c.typed);
    if (c.typed.starts_with("\x03")) {
      ASSERT_TRUE(session.WaitFor(kClosingPrompt)) << session.screen();
      session.AnswerClosingPrompt();
    }
    Result result = session.Wait(5000);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(SameSettings(session.before(), session.Now()));
    EXPECT_EQ(session.UnreadInput(), ReachesTheShell(c.want));
  }
}

// The terminal answers the cursor query 300 ms late, as over a slow link:
// the run reads the answer before it ends and drops it, so that the next
// program does not read it; keys that come with it go back.
TEST(WrapperTerminal, ALateCursorAnswerIsNotLeftForTheNextProgram) {
  struct Case {
    const char* label;
    std::vector<std::string> parts;  // sent 300 ms after the query, 50 ms apart
    std::string want;                // what the next program reads
  };
  const Case cases[] = {
      {"the answer alone", {"\x1b[5;1R"}, ""},
      {"the answer in two parts", {"\x1b[5;", "1R"}, ""},
      {"keys with the answer", {"\x1b[5;1Rls\r"}, "ls\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch scratch;
    scratch.Config({"MEMO,cat"});
    scratch.options().args = {"memo.txt"};
    PtySession session(scratch.options());
    ASSERT_TRUE(session.WaitFor("\x1b[6n")) << session.screen();
    session.Pause(300);
    for (const std::string& part : c.parts) {
      session.Send(part);
      session.Pause(50);
    }
    Result result = session.Wait(5000);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("a memo"), std::string::npos) << result.out;
    std::string next = session.UnreadInput();
    EXPECT_EQ(next, c.want.empty() ? "" : ReachesTheShell(c.want)) << test::Hex(next);
  }
}

}  // namespace
}  // namespace zukira::e2e
