// Breaks, pauses and the printer echo, as the break check before every step
// sees them: a break ends the run with "*Break*" before the next step, a
// pause holds it until the next key, and every end closes the file, shows the
// closing prompt when both standard streams are the console, puts the console
// back and gives exit status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira::test {
namespace {

using platform::FakeDos;
using platform::KeyRole;
using platform::KeyStroke;

const std::string kClosingPrompt = ClosingPrompt();
const std::string kRefusalLine = StartRefusalLine();
const std::string kRefusal = BannerLine() + StartRefusal();

const std::string kCfgPath = "/work/cfg/ZUKIRA.CFG";
const std::string kConfig =
    "MEMO,cat\r\nREADME,less\r\nDOC,view\r\n!OTHER!,file\r\n";
const std::string kDirLine1 = DirectoryGivenLine();
const std::string kHeading = TableHeading();
const std::string kLoaded = BannerLine() + DirectoryReport("/work/cfg") + kHeading +
                            " MEMO,cat\r\n README,less\r\n DOC,view\r\n"
                            " !OTHER!,file\r\n";
const std::string kJudged = kLoaded + "\r\n" + JudgingLine() + FoundLine("MEMO");
const std::string kLaunching = LaunchPrefix();

const KeyStroke kCtrlS{KeyRole::kCtrlS, {}};
const KeyStroke kCtrlC{KeyRole::kCtrlC, {}};
const KeyStroke kStop{KeyRole::kStop, {}};
const KeyStroke kCtrlCopy{KeyRole::kCtrlCopy, "\x10"};
KeyStroke Plain(char c) { return {KeyRole::kPlain, std::string(1, c)}; }

struct BreakKind {
  const char* name;
  KeyStroke stroke;
};
const std::vector<BreakKind> kBreaks = {
    {"CTRL+C", kCtrlC},
    {"STOP", kStop},
    {"signal", {KeyRole::kSignal, {}}},
};

// A start without "/BAT": the refusal and its key wait.
FakeDos RefusalMachine() { return DispatchMachine("MEMO.TXT"); }
FakeDos DispatchRun() { return DispatchMachine("MEMO.TXT /BAT", &kConfig); }

std::size_t BytesRead(const FakeDos& dos) {
  auto it = dos.bytes_read.find(kCfgPath);
  return it == dos.bytes_read.end() ? 0 : it->second;
}

long LogIndex(const FakeDos& dos, const std::string& entry) {
  return std::find(dos.log.begin(), dos.log.end(), entry) - dos.log.begin();
}

void ExpectEndedCleanly(FakeDos& dos) {
  EXPECT_FALSE(dos.keyboard_handler_installed);
  EXPECT_FALSE(dos.function_keys_saved);
  EXPECT_TRUE(dos.break_check);
  EXPECT_EQ(dos.open_files, 0);
}

// --- Breaks -------------------------------------------------------------------

TEST(BreakTest, BreakBeforeAPrintedItemEndsTheRunThere) {
  struct Place {
    const char* name;
    bool at_once;         // typed before the run starts
    std::string marker;   // otherwise: typed once this has been shown
    std::string shown;    // the output before "*Break*"
    bool dispatch;
  };
  const std::vector<Place> places = {
      {"before the banner", true, "", "", false},
      {"before the acknowledgement line", false, kRefusalLine,
       BannerLine() + kRefusalLine, false},
      {"before the second directory line", false, kDirLine1,
       BannerLine() + kDirLine1, true},
      {"before the launch line, in the middle of its row", false, kLaunching,
       kJudged + kLaunching, true},
  };
  for (const Place& p : places) {
    for (const BreakKind& b : kBreaks) {
      SCOPED_TRACE(std::string(p.name) + ", " + b.name);
      FakeDos dos = p.dispatch ? DispatchRun() : RefusalMachine();
      if (p.at_once) {
        dos.TypeAhead(b.stroke);
      } else {
        dos.TypeAfterOutput(p.marker, b.stroke);
      }
      dos.TypeDuringWait(std::string("x"));  // the closing prompt's key
      EXPECT_EQ(RunOn(dos), 0);
      EXPECT_EQ(dos.out, p.shown + "*Break*" + kClosingPrompt) << Readable(dos.out);
      EXPECT_EQ(dos.closing_prompts, 1);
      EXPECT_FALSE(dos.stalled);
      EXPECT_TRUE(dos.executed.empty());
      EXPECT_FALSE(dos.FileContent("/work/ZUKIRAEX.BAT").has_value());
      ExpectEndedCleanly(dos);
    }
  }
}

TEST(BreakTest, BreakDuringTheKeyWaitComesBelowTheAcknowledgementLine) {
  for (const BreakKind& b : kBreaks) {
    SCOPED_TRACE(b.name);
    FakeDos dos = RefusalMachine();
    dos.TypeDuringWait(b.stroke);
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, kRefusal + "*Break*" + kClosingPrompt) << Readable(dos.out);
    EXPECT_EQ(dos.closing_prompts, 1);
    EXPECT_FALSE(dos.stalled);
    ExpectEndedCleanly(dos);
  }
}

TEST(BreakTest, BreakWhileReadingTheConfigurationReadsNoFurtherLine) {
  struct Place {
    const char* name;
    std::string marker;
    std::string shown;
    std::size_t bytes;  // of the file, up to the line end of the last line read
  };
  const std::string before = BannerLine() + DirectoryReport("/work/cfg") + kHeading;
  const std::vector<Place> places = {
      {"before the first line", kHeading, before, 0},
      {"after the first entry", " MEMO,cat\r\n", before + " MEMO,cat\r\n", 10},
      {"after the second entry", " README,less\r\n",
       before + " MEMO,cat\r\n README,less\r\n", 23},
  };
  for (const Place& p : places) {
    for (const BreakKind& b : kBreaks) {
      SCOPED_TRACE(std::string(p.name) + ", " + b.name);
      FakeDos dos = DispatchRun();
      dos.max_read_chunk = 1;
      dos.TypeAfterOutput(p.marker, b.stroke);
      dos.TypeDuringWait(std::string("x"));
      EXPECT_EQ(RunOn(dos), 0);
      EXPECT_EQ(dos.out, p.shown + "*Break*" + kClosingPrompt) << Readable(dos.out);
      EXPECT_EQ(BytesRead(dos), p.bytes);
      // The file is closed, and before the closing prompt.
      long close = LogIndex(dos, "Close " + kCfgPath);
      ASSERT_LT(close, static_cast<long>(dos.log.size()));
      EXPECT_LT(close, LogIndex(dos, "ClosingPrompt"));
      EXPECT_TRUE(dos.executed.empty());
      ExpectEndedCleanly(dos);
    }
  }
}

TEST(BreakTest, RedirectedStreamsGetTheBreakMessageWithoutAPrompt) {
  for (const Streams& s : RedirectedStreams()) {
    SCOPED_TRACE(s.name);
    FakeDos dos = RefusalMachine();
    dos.stdin_console = s.stdin_console;
    dos.stdout_console = s.stdout_console;
    dos.stdin_bytes = std::string(30, 'k');
    dos.TypeAfterOutput(kRefusalLine, {KeyRole::kSignal, {}});
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, BannerLine() + kRefusalLine + "*Break*") << Readable(dos.out);
    EXPECT_EQ(dos.closing_prompts, 0);
    EXPECT_FALSE(dos.stalled);
    ExpectEndedCleanly(dos);
  }
}

// --- Pauses ---------------------------------------------------------------------

TEST(PauseTest, PauseBeforeALineHoldsTheProgramUntilTheNextKey) {
  struct Ender {
    const char* name;
    KeyStroke stroke;
    bool breaks;
  };
  const std::vector<Ender> enders = {
      {"plain key", Plain('a'), false},
      {"CTRL+C", kCtrlC, false},
      {"STOP", kStop, true},
      {"signal", {KeyRole::kSignal, {}}, true},
  };
  for (const Ender& e : enders) {
    SCOPED_TRACE(e.name);
    FakeDos dos = RefusalMachine();
    dos.TypeAfterOutput(kRefusalLine, kCtrlS);
    dos.TypeDuringWait(kCtrlS);  // ignored while the pause is in force
    dos.TypeDuringWait(e.stroke);
    dos.TypeDuringWait(std::string("b"));  // the refusal's key, or the prompt's
    EXPECT_EQ(RunOn(dos), 0);
    if (e.breaks) {
      // The acknowledgement line never came: the program was held before it.
      EXPECT_EQ(dos.out, BannerLine() + kRefusalLine + "*Break*" + kClosingPrompt)
          << Readable(dos.out);
      EXPECT_EQ(dos.closing_prompts, 1);
    } else {
      EXPECT_EQ(dos.out, kRefusal) << Readable(dos.out);
      EXPECT_EQ(dos.closing_prompts, 0);
    }
    EXPECT_FALSE(dos.stalled);
    ExpectEndedCleanly(dos);
  }
}

TEST(PauseTest, KeyThatEndsAPauseIsSwallowedAndTheWaitGoesOn) {
  // CTRL+S during the key wait, then "a": the pause ends and "a" is gone,
  // so the wait goes on. With "b" next the refusal ends normally; with
  // CTRL+C next the wait is broken, which shows that "a" did not end it.
  {
    FakeDos dos = RefusalMachine();
    dos.TypeDuringWait(kCtrlS);
    dos.TypeDuringWait(std::string("ab"));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, kRefusal) << Readable(dos.out);
    EXPECT_FALSE(dos.stalled);
  }
  {
    FakeDos dos = RefusalMachine();
    dos.TypeDuringWait(kCtrlS);
    dos.TypeDuringWait(std::string("a"));
    dos.TypeDuringWait(kCtrlC);
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, kRefusal + "*Break*" + kClosingPrompt) << Readable(dos.out);
    EXPECT_FALSE(dos.stalled);
    ExpectEndedCleanly(dos);
  }
}

// --- The closing prompt ---------------------------------------------------------

TEST(ClosingPromptTest, KeysTypedBeforeTheEndAreNotItsAnswer) {
  // A break with a key typed just before it, and a stop with keys typed
  // ahead and while the report was written: the prompt drops them all and
  // waits for a key typed during its wait. None comes here, so the fake
  // records that the program waited in vain.
  {
    FakeDos dos = RefusalMachine();
    dos.TypeAfterOutput(kRefusalLine, Plain('k'));
    dos.TypeAfterOutput(kRefusalLine, kCtrlC);
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, BannerLine() + kRefusalLine + "*Break*" + kClosingPrompt)
        << Readable(dos.out);
    EXPECT_EQ(dos.closing_prompts, 1);
    EXPECT_TRUE(dos.stalled);
  }
  {
    FakeDos dos = DispatchRun();
    dos.environment.push_back("ZUKIRA=/work/nothere");
    std::erase(dos.environment, std::string("ZUKIRA=/work/cfg"));
    dos.TypeAhead(std::string("abc"));
    dos.TypeAfterOutput("STOP", Plain('k'));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_NE(dos.out.find("STOP\r\n"), std::string::npos) << Readable(dos.out);
    EXPECT_EQ(dos.closing_prompts, 1);
    EXPECT_TRUE(dos.stalled);
  }
  // The same stop with a key typed during the wait: that key answers.
  {
    FakeDos dos = DispatchRun();
    dos.environment.push_back("ZUKIRA=/work/nothere");
    std::erase(dos.environment, std::string("ZUKIRA=/work/cfg"));
    dos.TypeAhead(std::string("abc"));
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_TRUE(dos.out.ends_with(kClosingPrompt)) << Readable(dos.out);
    EXPECT_FALSE(dos.stalled);
  }
}

TEST(ClosingPromptTest, BreakPauseAndStopDoNotEndItsWait) {
  FakeDos dos = RefusalMachine();
  dos.TypeAfterOutput(kRefusalLine, kCtrlC);
  dos.TypeDuringWait(kCtrlC);
  dos.TypeDuringWait(kCtrlS);
  dos.TypeDuringWait(kStop);
  dos.TypeDuringWait(std::string("x"));
  EXPECT_EQ(RunOn(dos), 0);
  // One break message, one prompt: nothing of the keys during the wait shows.
  EXPECT_EQ(dos.out, BannerLine() + kRefusalLine + "*Break*" + kClosingPrompt)
      << Readable(dos.out);
  EXPECT_EQ(dos.closing_prompts, 1);
  EXPECT_FALSE(dos.stalled);  // "x" ended the wait
  ExpectEndedCleanly(dos);
}

TEST(ClosingPromptTest, SignalEndsItsWait) {
  FakeDos dos = RefusalMachine();
  dos.TypeAfterOutput(kRefusalLine, kStop);
  dos.TypeDuringWait({KeyRole::kSignal, {}});
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out, BannerLine() + kRefusalLine + "*Break*" + kClosingPrompt)
      << Readable(dos.out);
  EXPECT_FALSE(dos.stalled);
  ExpectEndedCleanly(dos);
}

// --- Printer echo ---------------------------------------------------------------

TEST(PrinterEchoTest, CtrlCopyCopiesTheScreenOutputToThePrinter) {
  {
    // On from the start: every character and line end goes to the printer.
    FakeDos dos = RefusalMachine();
    dos.printer = std::string();
    dos.TypeAhead(kCtrlCopy);
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, kRefusal) << Readable(dos.out);
    EXPECT_EQ(dos.printer, kRefusal) << Readable(dos.printer.value_or(""));
  }
  {
    // Toggled off again after the first line of the refusal.
    FakeDos dos = RefusalMachine();
    dos.printer = std::string();
    dos.TypeAhead(kCtrlCopy);
    dos.TypeAfterOutput(kRefusalLine, kCtrlCopy);
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, kRefusal) << Readable(dos.out);
    EXPECT_EQ(dos.printer, BannerLine() + kRefusalLine)
        << Readable(dos.printer.value_or(""));
  }
  {
    // A whole dispatch is echoed up to its launch line.
    FakeDos dos = DispatchRun();
    dos.printer = std::string();
    dos.TypeAhead(kCtrlCopy);
    EXPECT_EQ(RunOn(dos), 0);
    const std::string want = kJudged + kLaunching + "cat MEMO.TXT \r\n";
    EXPECT_EQ(dos.out, want) << Readable(dos.out);
    EXPECT_EQ(dos.printer, want) << Readable(dos.printer.value_or(""));
    EXPECT_EQ(dos.FileContent("/work/ZUKIRAEX.BAT"), "cat MEMO.TXT \r\n");
  }
}

TEST(PrinterEchoTest, RedirectedOutputIsNotEchoed) {
  FakeDos dos = RefusalMachine();
  dos.stdout_console = false;
  dos.printer = std::string();
  dos.TypeAhead(kCtrlCopy);
  dos.TypeDuringWait(std::string("x"));
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out, kRefusal) << Readable(dos.out);
  EXPECT_EQ(dos.printer, "");
}

TEST(PrinterEchoTest, CtrlCopyIsAlsoAKeyForTheWait) {
  FakeDos dos = RefusalMachine();
  dos.printer = std::string();
  dos.TypeDuringWait(kCtrlCopy);
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out, kRefusal) << Readable(dos.out);
  EXPECT_FALSE(dos.stalled);
  EXPECT_EQ(dos.closing_prompts, 0);
  ExpectEndedCleanly(dos);
}


// --- What the caller learns of the end -------------------------------------

// Every end tells the caller which end it was, the error that stopped the
// run, and whether CTRL+COPY was pressed, once, before the program ends.
TEST(EndsTest, EveryEndTellsTheCallerWhichEndItWas) {
  using End = platform::EndReport::End;
  struct Case {
    const char* name;
    std::function<void(FakeDos&)> setup;
    platform::EndReport want;
  };
  const std::vector<Case> cases = {
      {"a dispatch", [](FakeDos&) {}, {End::kOrdinary, 0, false}},
      {"CTRL+COPY as the refusal's key",
       [](FakeDos& dos) {
         dos.tail = "MEMO.TXT";
         dos.printer = std::string();
         dos.TypeDuringWait(kCtrlCopy);
       },
       {End::kOrdinary, 0, true}},
      {"a break",
       [](FakeDos& dos) {
         dos.TypeAhead(kCtrlC);
         dos.TypeDuringWait(std::string("x"));
       },
       {End::kBreak, 0, false}},
      {"a stop: the printer's write fault, the echo off again before the trap's line",
       [](FakeDos& dos) {
         dos.printer = std::string();
         dos.printer_error = platform::DosError::kWriteFault;
         dos.TypeAhead(kCtrlCopy);
         dos.TypeAfterOutput("[", kCtrlCopy);
         dos.TypeDuringWait(std::string("x"));
       },
       {End::kStop, 25, true}},
      {"an error in the trap: no printer, the echo on",
       [](FakeDos& dos) {
         dos.TypeAhead(kCtrlCopy);
         dos.TypeDuringWait(std::string("x"));
       },
       {End::kUntrapped, 24, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos = DispatchRun();
    c.setup(dos);
    EXPECT_EQ(RunOn(dos), 0);
    ASSERT_TRUE(dos.end_report.has_value());
    EXPECT_EQ(*dos.end_report, c.want) << platform::EndReportLine(*dos.end_report);
  }
}
// The keys that the run leaves unread go back as typed once the console is
// restored: not those that a break drops, nor those typed before the closing
// prompt's key, and none from a redirected standard input.
TEST(EndsTest, KeysLeftUnreadGoBackOnceTheConsoleIsRestored) {
  struct Case {
    const char* name;
    std::function<void(FakeDos&)> setup;
    std::string given_back;
  };
  const std::vector<Case> cases = {
      {"typed ahead of a dispatch", [](FakeDos& dos) { dos.TypeAhead("ab"); }, "ab"},
      {"typed in the host's charset",
       [](FakeDos& dos) { dos.TypeAhead(KeyStroke{KeyRole::kPlain, "\x95\x5C", "\xE8\xA1\xA8"}); },
       "\xE8\xA1\xA8"},
      {"typed after the last read of the keyboard",
       [](FakeDos& dos) {
         dos.always_attention = false;  // no break check reads it: the end's last read does
         dos.TypeAfterOutput(FoundLine("MEMO"), Plain('z'));
       },
       "z"},
      {"around a break, and behind the closing prompt's key",
       [](FakeDos& dos) {
         dos.TypeAhead("ab");
         dos.TypeAhead(kCtrlC);
         dos.TypeAhead("cd");
         dos.TypeBurstDuringWait({Plain('k'), Plain('e')});
       },
       "e"},
      {"standard input redirected",
       [](FakeDos& dos) {
         dos.stdin_console = false;
         dos.TypeAhead("ab");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos = DispatchRun();
    c.setup(dos);
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.given_back, c.given_back);
    if (!c.given_back.empty()) {
      EXPECT_GT(LogIndex(dos, "GiveBackKeys"), LogIndex(dos, "RemoveKeyboardHandler"));
    }
  }
}

}  // namespace
}  // namespace zukira::test
