// The program on a terminal: what the screen shows, the key waits, the keys
// that break, pause and toggle the printer echo, signals, and the terminal
// settings that every end puts back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "platform/shift_jis.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::Cp;
using test::HelpScreen;
using test::MissingNameRefusal;
using test::Readable;
using test::RefusalHitAnyLine;
using test::StartRefusal;
using test::TrapText;

// What the terminal shows for CP932 bytes.
std::string Shown(const std::string& cp932) { return Readable(cp932); }

const std::string kCursorQuery = "\x1b[6n";
// The closing prompt on the screen, up to the line end that its key brings.
const std::string kClosingPrompt = "\r\n" + Utf8(u8"何かキーを押してください");

std::string StartRefusalCp() { return BannerLine() + StartRefusal(); }

// The whole screen of a start refusal, from the cursor query on.
std::string StartRefusalScreen() { return kCursorQuery + Shown(StartRefusalCp()); }

// The screen after a break during the refusal's key wait and the key that
// answers the closing prompt.
std::string BrokenRefusalScreen() {
  return StartRefusalScreen() + "*Break*" + kClosingPrompt + "\r\n";
}

bool InRawMode(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (IXON | ICRNL)) == 0;
}

// A run from a home of its own, without ZUKIRA set: no argument means the
// start refusal.
Options RunFrom(const TempDir& dir) { return OptionsIn(dir); }

// A run that stops on a missing configuration directory, so that the
// closing prompt comes without a key.
Options StoppingRun(const TempDir& dir) {
  Options options = RunFrom(dir);
  options.args = {"memo.txt /BAT"};
  options.env["ZUKIRA"] = dir / "no-such-dir";
  return options;
}

// The configuration directory cfg under dir, holding ZUKIRA.CFG.
void WriteConfig(const TempDir& dir, Options& options, const std::string& cfg) {
  dir.Mkdir("cfg");
  dir.Write("cfg/ZUKIRA.CFG", cfg);
  options.env["ZUKIRA"] = dir / "cfg";
}

// Waits for the closing prompt, then past its delay, so that a key sent now
// is not one of the typed-ahead keys that the prompt drops.
void ReachClosingPrompt(PtySession& session) {
  ASSERT_TRUE(session.WaitFor(kClosingPrompt)) << session.screen();
  session.Pause(300);
  ASSERT_TRUE(session.Running());
}

void ExpectCleanEnd(PtySession& session, const Result& result) {
  EXPECT_TRUE(result.exited);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(SameSettings(session.before(), session.Now()));
}

// --- texts on the screen and the acknowledgement wait ---

TEST(PtyScreen, StartRefusalWaitsForOneKeyThenEnds) {
  TempDir dir;
  PtySession session(RunFrom(dir));
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
  session.Pause(400);
  EXPECT_TRUE(session.Running()) << "the refusal must wait for a key";
  EXPECT_TRUE(InRawMode(session.Now()));
  session.Send("k");
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  // One key ends it: no closing prompt, nothing after the acknowledgement.
  EXPECT_EQ(result.out, StartRefusalScreen());
}

TEST(PtyScreen, RefusalAndHelpTextsAreShownAsUtf8WithCrLf) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string lines;  // CP932, after the banner
  };
  const std::vector<Case> cases = {
      {"missing name", {"/BAT"}, MissingNameRefusal()},
      {"help", {"/h /bat"}, HelpScreen()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Options options = RunFrom(dir);
    options.args = c.args;
    PtySession session(options);
    std::string expected = kCursorQuery + Shown(BannerLine() + c.lines);
    ASSERT_TRUE(session.WaitFor(expected)) << session.screen();
    session.Pause(300);
    EXPECT_TRUE(session.Running());
    session.Send("x");
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out, expected);
  }
}

TEST(PtyScreen, CursorQueryIsSentAndTheRunGoesOnWithOrWithoutAnAnswer) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "answered" : "unanswered");
    TempDir dir;
    PtySession session(RunFrom(dir), answer);
    ASSERT_TRUE(session.WaitFor(StartRefusalScreen())) << session.screen();
    // The answer is no key: the refusal still waits.
    session.Pause(300);
    EXPECT_TRUE(session.Running());
    session.Send("k");
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out, StartRefusalScreen());
  }
}

TEST(PtyScreen, LongEntryWrapsAtEightyColumnsOnTheScreenOnly) {
  // 100 bytes; the echo puts one blank before it, so 101 columns.
  const std::string entry = std::string(60, 'Q') + "," + std::string(39, 'c');
  ASSERT_EQ(entry.size(), 100u);
  TempDir dir;
  Options options = RunFrom(dir);
  options.args = {"memo.txt /BAT"};
  WriteConfig(dir, options, entry + "\r\n");

  PtySession session(options);
  Result shown = session.Wait();
  ExpectCleanEnd(session, shown);
  std::string wrapped = " " + entry.substr(0, 79) + "\r\n" + entry.substr(79) + "\r\n";
  EXPECT_NE(shown.out.find("\r\n" + wrapped), std::string::npos) << shown.out;
  // The no-slot lines follow: the run ends without a wait.
  EXPECT_NE(shown.out.find(Utf8(u8"処理を中止します\r\n")), std::string::npos);

  options.stdin_bytes = "k";
  Result piped = RunPiped(options);
  EXPECT_EQ(piped.status, 0);
  EXPECT_NE(piped.out.find("\r\n " + entry + "\r\n"), std::string::npos);
  EXPECT_EQ(piped.out.find(entry.substr(0, 79) + "\r\n"), std::string::npos);
}

TEST(PtyScreen, ControlBytesFromTheConfigurationAreShownAsPictures) {
  TempDir dir;
  Options options = RunFrom(dir);
  options.args = {"memo.txt /BAT"};
  // TAB, CR and LF keep their console meaning: a tab stop, a line end.
  WriteConfig(dir, options, std::string("A\x01\x1b[31m\x7f,x\x02y\r\nB\tC,z\nw\r\n"));
  PtySession session(options);
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_NE(result.out.find(Utf8(u8" A\u2401\u241b[31m\u2421,x\u2402y\r\n")), std::string::npos)
      << result.out;
  for (std::u8string_view picture : {u8"\u2409", u8"\u240a", u8"\u240d"}) {
    EXPECT_EQ(result.out.find(Utf8(picture)), std::string::npos) << result.out;
  }
  EXPECT_NE(result.out.find(",z\r\nw"), std::string::npos) << result.out;
  for (std::string_view raw : {"\x01", "\x02", "\x7f", "\x1b[31m"}) {
    EXPECT_EQ(result.out.find(raw), std::string::npos) << "sent raw: " << Readable(raw);
  }
}

// --- the terminal settings on every end ---

enum class EndKind { kOrdinaryAfterWait, kOrdinaryWithoutWait, kStop, kBreak };

TEST(PtySettings, EveryEndPutsTheTerminalBackAsItWas) {
  struct Case {
    const char* name;
    EndKind kind;
  };
  const std::vector<Case> cases = {
      {"ordinary end after a key wait", EndKind::kOrdinaryAfterWait},
      {"ordinary end of a dispatch", EndKind::kOrdinaryWithoutWait},
      {"stop", EndKind::kStop},
      {"break end by a signal", EndKind::kBreak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Options options = RunFrom(dir);
    if (c.kind == EndKind::kOrdinaryWithoutWait) {
      options.args = {"memo.txt /BAT"};
      WriteConfig(dir, options, "!OTHER!,true\r\n");
    } else if (c.kind == EndKind::kStop) {
      options.args = {"memo.txt /BAT"};
      options.env["ZUKIRA"] = dir / "no-such-dir";
    }
    PtySession session(options);
    switch (c.kind) {
      case EndKind::kOrdinaryAfterWait:
        ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
        EXPECT_TRUE(InRawMode(session.Now()));
        session.Send("k");
        break;
      case EndKind::kOrdinaryWithoutWait:
        break;
      case EndKind::kStop:
        ReachClosingPrompt(session);
        EXPECT_TRUE(InRawMode(session.Now())) << "raw mode holds during the closing prompt";
        session.AnswerClosingPrompt();
        break;
      case EndKind::kBreak:
        ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
        session.Signal(SIGTERM);
        ReachClosingPrompt(session);
        EXPECT_TRUE(InRawMode(session.Now()));
        session.AnswerClosingPrompt();
        break;
    }
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    if (c.kind == EndKind::kOrdinaryWithoutWait) {
      EXPECT_EQ(ReadFile(dir / "ZUKIRAEX.BAT"), "true MEMO.TXT \r\n");
    }
  }
}

TEST(PtySettings, StopShowsTheTrapLineAndStopReportThenTheClosingPrompt) {
  TempDir dir;
  PtySession session(StoppingRun(dir));
  ReachClosingPrompt(session);
  session.AnswerClosingPrompt();
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  std::regex stop(Shown(TrapText()) + std::string(14, ' ') +
                  " 76 \r\n\r\n\r\nSTOP\r\n"
                  "line=0  module=.{8} at address [0-9A-F]{4}:[0-9A-F]{4}\r\n" +
                  kClosingPrompt + "\r\n$");
  EXPECT_TRUE(std::regex_search(result.out, stop)) << result.out;
}

TEST(PtySettings, ChildInterpreterGetsTheTerminalAsItWasFound) {
  // Standard input on the terminal too, or not: either way the child finds
  // the terminal's own settings, output processing included.
  for (bool stdin_from_file : {false, true}) {
    SCOPED_TRACE(stdin_from_file ? "standard input from /dev/null" : "both on the terminal");
    TempDir dir;
    std::string seen = dir / "seen.txt";
    std::string interpreter =
        dir.Write("interp.sh", "#!/bin/sh\nstty -a < /dev/tty > '" + seen + "'\n");
    chmod(interpreter.c_str(), 0755);
    Options options = RunFrom(dir);
    WriteConfig(dir, options, "!OTHER!,true\r\n");
    options.env["COMSPEC"] = interpreter;
    if (stdin_from_file) {
      options.program = "/bin/sh";
      options.args = {"-c", std::string("exec '") + ZUKIRA_PROGRAM + "' 'memo.txt /BAT' </dev/null"};
    } else {
      options.args = {"memo.txt /BAT"};
    }
    PtySession session(options);
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    auto settings = ReadFile(seen);
    ASSERT_TRUE(settings.has_value()) << result.out;
    // stty -a lists each flag as a word, with "-" in front when it is off.
    for (std::string flag : {"icanon", "echo", "isig", "ixon", "icrnl", "opost"}) {
      EXPECT_TRUE(std::regex_search(*settings, std::regex("(^|\\s)" + flag + "(\\s|$)")))
          << flag << " is off in\n" << *settings;
    }
  }
}

// Keys typed while a host interpreter runs, and that it leaves unread, are
// the program's once it has the terminal back; it leaves them unread too, so
// they reach the shell after the run, once (where the kernel allows TIOCSTI:
// elsewhere they are lost).
TEST(PtySettings, KeysTypedWhileAHostInterpreterRunsReachTheShellOnce) {
  TempDir dir;
  // The interpreter runs until the keys have been typed.
  const std::string typed = dir / "typed";
  std::string interpreter = dir.Write(
      "interp.sh", "#!/bin/sh\nprintf CHILD\ni=0; while [ ! -e '" + typed +
                       "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done\n");
  chmod(interpreter.c_str(), 0755);
  Options options = RunFrom(dir);
  options.args = {"memo.txt /BAT"};
  WriteConfig(dir, options, "!OTHER!,true\r\n");
  options.env["COMSPEC"] = interpreter;
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor("CHILD")) << session.screen();
  session.Send("abc\r");
  dir.Write("typed", "");
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  if (!KernelAllowsTiocsti()) std::cout << TiocstiNote();
  EXPECT_EQ(session.UnreadInput(), KernelAllowsTiocsti() ? "abc\n" : "");
}

// The built-in interpreter writes with the terminal as the program found it,
// and its lines still reach the screen ending in CR LF exactly: whether that
// terminal's output processing adds a CR before a LF or not, and with
// standard input on the terminal or not. Its own message (the script cannot
// be written: a directory stands in its place) and an echo to the screen (a
// command whose line holds a LF CR ends there, before the redirection).
TEST(PtySettings, BuiltInInterpretersLinesEndInCrLf) {
  struct Setting {
    const char* name;
    std::string before;  // shell commands before the program starts
    std::string redirection;
  };
  const std::vector<Setting> settings = {
      {"output processing on", "", ""},
      {"output processing off", "stty -opost; ", ""},
      {"standard input from /dev/null", "", " </dev/null"},
  };
  struct Scene {
    const char* name;
    std::string config;
    bool script_blocked;
    std::string last;  // what the screen ends with
  };
  const std::vector<Scene> scenes = {
      {"creation error", "!OTHER!,true\r\n", true, "File creation error\r\n"},
      {"echo", "MEMO,ab\n\rX\r\n", false, "ab\r\n\r\n"},
  };
  for (const Setting& setting : settings) {
    for (const Scene& scene : scenes) {
      SCOPED_TRACE(std::string(setting.name) + ", " + scene.name);
      TempDir dir;
      Options options = RunFrom(dir);
      WriteConfig(dir, options, scene.config);
      if (scene.script_blocked) dir.Mkdir("ZUKIRAEX.BAT");
      options.cwd = dir.path();
      options.program = "/bin/sh";
      options.args = {"-c", setting.before + "exec '" + ZUKIRA_PROGRAM + "' 'memo.txt /BAT'" +
                                setting.redirection};
      PtySession session(options);
      Result result = session.Wait();
      EXPECT_TRUE(result.exited);
      EXPECT_EQ(result.status, 0);
      EXPECT_TRUE(result.out.ends_with(scene.last)) << Readable(result.out);
      EXPECT_EQ(result.out.find("\r\r\n"), std::string::npos) << Readable(result.out);
    }
  }
}

// --- breaks and the closing prompt ---

TEST(PtyBreak, BreakKeyDuringTheRefusalWaitEndsThroughTheClosingPrompt) {
  struct Case {
    const char* name;
    std::string key;
    int delay_ms;  // after the acknowledgement line is shown
  };
  const std::vector<Case> cases = {
      {"CTRL+C at once", "\x03", 0},
      {"CTRL+C later in the wait", "\x03", 300},
      {"CTRL+\\ at once", "\x1c", 0},
      {"CTRL+\\ later in the wait", "\x1c", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PtySession session(RunFrom(dir));
    ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
    if (c.delay_ms > 0) session.Pause(c.delay_ms);
    session.Send(c.key);
    if (!session.WaitFor(RefusalHitAnyLine() + "*Break*" + kClosingPrompt, 5000)) {
      ADD_FAILURE() << "no break shown; running: " << session.Running() << "\n"
                    << session.screen();
      continue;
    }
    session.Pause(400);
    EXPECT_TRUE(session.Running()) << "the closing prompt waits for a key";
    session.AnswerClosingPrompt();
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out, BrokenRefusalScreen());
  }
}

TEST(PtyBreak, ClosingPromptIgnoresBreakAndPauseKeysAndEndsOnAPlainKey) {
  TempDir dir;
  PtySession session(StoppingRun(dir));
  ReachClosingPrompt(session);
  std::string at_prompt = session.screen();
  for (std::string_view key : {"\x03", "\x13", "\x1c"}) {
    session.Send(key);
    session.Pause(300);
    EXPECT_TRUE(session.Running()) << "ended by byte " << static_cast<int>(key[0]);
  }
  EXPECT_EQ(session.screen(), at_prompt) << "nothing more is shown";
  session.AnswerClosingPrompt();
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_EQ(result.out, at_prompt + "\r\n");
}

TEST(PtyBreak, KeysTypedWithTheBreakDoNotAnswerTheClosingPrompt) {
  for (int delay_ms : {0, 300}) {
    SCOPED_TRACE("sent " + std::to_string(delay_ms) + " ms after the acknowledgement line");
    TempDir dir;
    PtySession session(RunFrom(dir));
    ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
    if (delay_ms > 0) session.Pause(delay_ms);
    // One burst: the break, then keys that must be dropped with it.
    session.Send("\x03xyz");
    if (!session.WaitFor(kClosingPrompt, 5000)) {
      ADD_FAILURE() << "no closing prompt; running: " << session.Running() << "\n"
                    << session.screen();
      continue;
    }
    session.Pause(400);
    EXPECT_TRUE(session.Running()) << "a key typed with the break ended the closing prompt";
    session.AnswerClosingPrompt();
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out, BrokenRefusalScreen());
  }
}

TEST(PtyBreak, SignalDuringAKeyWaitEndsThroughTheBreakEnd) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    PtySession session(RunFrom(dir));
    ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
    session.Pause(100);
    session.Signal(signal_number);
    ReachClosingPrompt(session);
    session.AnswerClosingPrompt();
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out, BrokenRefusalScreen());
  }
}

TEST(PtyBreak, SignalDuringTheClosingPromptEndsItsWait) {
  TempDir dir;
  PtySession session(StoppingRun(dir));
  ReachClosingPrompt(session);
  session.Signal(SIGTERM);
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_TRUE(result.out.ends_with(kClosingPrompt) ||
              result.out.ends_with(kClosingPrompt + "\r\n"))
      << result.out;
}

// --- pauses ---

TEST(PtyPause, PauseDuringAKeyWaitSwallowsTheKeyThatEndsIt) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // sent one by one; the wait must go on
  };
  const std::vector<Case> cases = {
      {"CTRL+S then a key", {"\x13", "a"}},
      {"CTRL+S during the pause is ignored", {"\x13", "\x13", "a"}},
      {"CTRL+C ends the pause without a break", {"\x13", "\x03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PtySession session(RunFrom(dir));
    ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
    for (const std::string& key : c.keys) {
      session.Send(key);
      session.Pause(250);
      EXPECT_TRUE(session.Running()) << "ended by byte " << static_cast<int>(key[0]);
    }
    session.Send("b");
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out, StartRefusalScreen()) << "no break, no closing prompt";
  }
}

TEST(PtyPause, StopDuringAPauseEndsItAndBreaks) {
  TempDir dir;
  PtySession session(RunFrom(dir));
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
  session.Send("\x13");
  session.Pause(250);
  ASSERT_TRUE(session.Running());
  session.Send("\x1c");
  ReachClosingPrompt(session);
  session.AnswerClosingPrompt();
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_EQ(result.out, BrokenRefusalScreen());
}

// --- cost of waiting ---

TEST(PtyWait, FiveSecondKeyWaitCostsNoMeasurableCpu) {
  TempDir dir;
  PtySession session(RunFrom(dir));
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
  session.Pause(5000);
  ASSERT_TRUE(session.Running());
  session.Send("k");
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_LT(result.cpu_seconds, 0.05);
}

// --- one standard stream redirected ---

TEST(PtyRedirected, OneRedirectedStreamMeansNoClosingPrompt) {
  struct Case {
    const char* name;
    const char* redirection;  // appended to the program's command line
    bool stdout_to_file;
  };
  const std::vector<Case> cases = {
      {"standard input from a file", " < \"$1\"", false},
      {"standard output to a file", " > \"$1\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string file = dir.Write("stream", "");
    Options options = RunFrom(dir);
    options.program = "/bin/sh";
    options.args = {"-c", std::string("exec '") + ZUKIRA_PROGRAM + "' 'memo.txt /BAT'" +
                              c.redirection,
                    "sh", file};
    options.env["ZUKIRA"] = dir / "no-such-dir";
    PtySession session(options);
    Result result = session.Wait();
    ExpectCleanEnd(session, result);
    EXPECT_EQ(result.out.find(Utf8(u8"何かキー")), std::string::npos) << result.out;
    std::string stop_tail = " 76 \r\n\r\n\r\nSTOP\r\nline=0  module=";
    if (c.stdout_to_file) {
      auto written = ReadFile(file);
      ASSERT_TRUE(written.has_value());
      EXPECT_NE(written->find(TrapText() + std::string(14, ' ') + stop_tail),
                std::string::npos)
          << Readable(*written);
      EXPECT_EQ(written->find(Cp(u8"何かキー")), std::string::npos);
    } else {
      EXPECT_EQ(result.out.find(kCursorQuery), std::string::npos)
          << "the column is not asked when standard input is no terminal";
      // The terminal's output processing is off while the program writes,
      // so its CR LF arrive as they are, and ExpectCleanEnd saw it restored.
      EXPECT_NE(result.out.find(stop_tail), std::string::npos) << result.out;
      EXPECT_EQ(result.out.find("\r\r\n"), std::string::npos) << result.out;
    }
  }
}

// --- the printer echo ---

// A run whose terminal is already raw when the program starts, and which
// starts only once the test has typed: the typed bytes after the first wait
// in the queue for the program's first break check. (dd takes exactly the
// one byte that lets the run go on.)
Options TypedAheadRun(const TempDir& dir) {
  Options options = RunFrom(dir);
  options.program = "/bin/sh";
  options.args = {"-c",
                  std::string("stty raw -echo; printf READY; "
                              "dd bs=1 count=1 of=/dev/null 2>/dev/null; exec '") +
                      ZUKIRA_PROGRAM + "'"};
  return options;
}

TEST(PtyPrinter, CtrlPDuringAKeyWaitTogglesTheEchoAndEndsTheWait) {
  TempDir dir;
  Options options = RunFrom(dir);
  std::string printer = dir / "printer.out";
  options.env["ZUKIRA_PRINTER"] = printer;
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine()));
  session.Send("\x10");
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_EQ(result.out, StartRefusalScreen()) << "no error, no closing prompt";
  // Nothing is shown after the toggle, so nothing is printed.
  EXPECT_EQ(ReadFile(printer).value_or(""), "");
}

TEST(PtyPrinter, EchoedOutputReachesThePrinterFileAsCp932) {
  TempDir dir;
  Options options = TypedAheadRun(dir);
  std::string printer = dir / "printer.out";
  options.env["ZUKIRA_PRINTER"] = printer;
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor("READY"));
  session.Send("g\x10");
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine())) << session.screen();
  session.Pause(300);
  // The CTRL+P was kept as a key too, but it was typed ahead of the wait.
  EXPECT_TRUE(session.Running());
  session.Send("k");
  Result result = session.Wait();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(printer).value_or("<none>"), StartRefusalCp());
}

TEST(PtyPrinter, EchoWithoutAPrinterGivesTheUntrappedReportOfError24) {
  // ZUKIRA_PRINTER unset, or set but empty, which counts as unset.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "ZUKIRA_PRINTER empty" : "ZUKIRA_PRINTER unset");
    TempDir dir;
    Options options = TypedAheadRun(dir);
    if (empty) options.env["ZUKIRA_PRINTER"] = "";
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor("READY"));
    session.Send("g\x10");
    ReachClosingPrompt(session);
    session.AnswerClosingPrompt();
    Result result = session.Wait();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    // The trap's own line fails on the printer, so the report of the error
    // that the trap could not take follows: its message names 24. One
    // empty line stands between its location line and the closing prompt.
    std::regex report("\r\n[^\r\n]*24[^\r\n]*\r\n"
                      "line=0  module=.{8} at address [0-9A-F]{4}:[0-9A-F]{4}\r\n" +
                      kClosingPrompt + "\r\n$");
    EXPECT_TRUE(std::regex_search(result.out, report)) << result.out;
    std::string trap_line = Shown(TrapText()) + std::string(14, ' ');
    EXPECT_EQ(result.out.find(trap_line), std::string::npos);
    EXPECT_EQ(result.out.find("STOP\r\n"), std::string::npos);
  }
}

// --- the cursor answer behind keys typed before the start ---

TEST(PtyCursor, AnswerIsFoundBehindAnArrowKeyTypedAhead) {
  TempDir dir;
  PtySession session(TypedAheadRun(dir));
  session.AnswerCursorQueryWith("\x1b[5;30R");
  ASSERT_TRUE(session.WaitFor("READY"));
  session.Send("g\x1b[A");  // dd takes the g; the arrow key waits for the program
  // The banner starts in column 30, so its 52nd column begins a new line.
  const std::string banner = BannerLine();
  const std::string screen = "READY" + kCursorQuery + Shown(banner.substr(0, 51)) + "\r\n" +
                             Shown(banner.substr(51)) + Shown(StartRefusal());
  ASSERT_TRUE(session.WaitFor(screen)) << Readable(session.screen());
  // The arrow key was a key typed ahead of the refusal, which drops it, and
  // no byte of the answer became a key: the refusal still waits.
  session.Pause(300);
  EXPECT_TRUE(session.Running());
  session.Send("k");
  Result result = session.Wait();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, screen);
}

// In the C locale the C library knows the width of no character beyond
// ASCII, so after each such character the cursor is put in the column of the
// screen model. A run that starts in the middle of a line (the terminal
// answers column 30) has its model start there: each move names the column
// counted from 30, up to the wrap at the 80th.
TEST(PtyCursor, ModelStartsAtTheColumnTheTerminalAnswers) {
  TempDir dir;
  Options options = RunFrom(dir);
  options.env["LANG"] = "C";
  PtySession session(options);
  session.AnswerCursorQueryWith("\x1b[5;30R");
  const std::string banner = BannerLine();
  std::string first_row;
  int column = 30;
  for (std::size_t i = 0; i < 51;) {
    std::size_t size = platform::IsLeadByte(banner[i]) ? 2 : 1;
    std::string character = banner.substr(i, size);
    column += static_cast<int>(size);
    first_row += Shown(character);
    if (static_cast<unsigned char>(character[0]) >= 0x80) {
      first_row += "\x1b[" + std::to_string(std::min(column, 80)) + "G";
    }
    i += size;
  }
  ASSERT_EQ(column, 81);
  ASSERT_TRUE(session.WaitFor(RefusalHitAnyLine())) << session.screen();
  session.Send("k");
  Result result = session.Wait();
  ExpectCleanEnd(session, result);
  EXPECT_TRUE(result.out.starts_with(kCursorQuery + first_row + "\r\n")) << result.out;
}

}  // namespace
}  // namespace zukira::e2e
