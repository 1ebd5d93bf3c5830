// Whole runs of the main sequence on the fake machine: the banner, the two
// refusals, the help screen and the hand-over to the dispatch, each with its
// exact output, its key wait, exit status 0 and the console put back. Then
// the command argument: how the command tail becomes CmdArg (blanks skipped,
// the copy ended at NUL or CR, letters upper-cased character by character,
// then normalised), and the cut before "/BAT".
#include "flow/main_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors/basic_error.h"
#include "runtime/run.h"
#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira::test {
namespace {

using platform::FakeDos;

// A configuration whose only entry catches every name.
const std::string kCatchAll = "!OTHER!,cat\r\n";

// The dispatch with kCatchAll, ending in the launch line.
std::string Dispatch(const std::string& launch_line) {
  // launch_line has to carry the blanks left behind the name, since the whole output is compared
  // byte for byte: "MEMO.TXT /BAT" needs "cat MEMO.TXT " with its last blank.
  return CatchAllChosen("/work/cfg") + LaunchLine(launch_line);
}

// Every end leaves the console as the program found it.
void ExpectConsoleRestored(const FakeDos& dos, bool break_check_at_start) {
  EXPECT_FALSE(dos.keyboard_handler_installed);
  EXPECT_FALSE(dos.function_keys_saved);
  EXPECT_EQ(dos.break_check, break_check_at_start);
  EXPECT_EQ(dos.open_files, 0);
  auto at = [&](const std::string& entry) {
    return std::find(dos.log.begin(), dos.log.end(), entry) - dos.log.begin();
  };
  // Gives the index of the last such entry, or -1 when there is none, while at() gives log.size()
  // for a missing entry. A check that at() is less than last() therefore fails if either entry is
  // absent, instead of passing by accident.
  auto last = [&](const std::string& entry) {
    auto it = std::find(dos.log.rbegin(), dos.log.rend(), entry);
    return dos.log.rend() - it - 1;
  };
  // Also guards dos.log.back() further down, as an empty log gives 0 < 0 here and the helper
  // returns. ASSERT leaves only this helper; the calling test goes on.
  ASSERT_LT(at("BreakCheck off"), static_cast<long>(dos.log.size()));
  EXPECT_LT(at("InstallKeyboardHandler"), last("RemoveKeyboardHandler"));
  EXPECT_LT(at("SaveFunctionKeys"), last("RestoreFunctionKeys"));
  // The function keys have to be back before the last ESC[>1l goes to the console. A missing
  // RestoreFunctionKeys would give -1 and pass here, but the check before this one has then failed
  // already.
  EXPECT_LT(last("RestoreFunctionKeys"),
            last(std::string("ConsoleDevice ESC[>1l")));
  // The break-check setting is put back last of all.
  EXPECT_EQ(dos.log.back(),
            break_check_at_start ? "BreakCheck on" : "BreakCheck off");
}

// A run that ends at a key wait: the key arrives while the program waits.
FakeDos WaitingMachine(const std::string& tail) {
  FakeDos dos = DispatchMachine(tail);
  // The key is queued for the wait rather than typed ahead, so the run has to sleep for it;
  // ExpectWaitedAndEnded relies on that through keyboard_waits.
  dos.TypeDuringWait(std::string("x"));
  return dos;
}

// Runs the machine itself, so it needs one that has not run yet and whose break check is on at the
// start. An empty executed list proves that no interpreter was started on the way.
void ExpectWaitedAndEnded(FakeDos& dos, const std::string& want) {
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out, want) << Readable(dos.out);
  EXPECT_GE(dos.keyboard_waits, 1);  // it slept for the key
  EXPECT_FALSE(dos.stalled);         // and the key ended the wait
  EXPECT_EQ(dos.closing_prompts, 0);
  EXPECT_TRUE(dos.executed.empty());
  ExpectConsoleRestored(dos, true);
}

// --- Refusals -------------------------------------------------------------------

TEST(MainSequenceTest, StartWithoutTheSwitchIsRefused) {
  // None of these holds "/BAT" once upper-cased. The help switches are in the list because they do
  // nothing without it: "/H" alone gets the refusal, and the help screen needs "/H /BAT".
  const std::vector<std::string> tails = {
      "", "   ", kWideBlank + " " + kWideBlank, "/?", "/H", "/h", "/? /H",
      "MEMO.TXT", "MEMO.TXT /BA", "MEMO.TXT \\BAT"};
  for (const std::string& tail : tails) {
    SCOPED_TRACE("tail [" + Readable(tail) + "]");
    FakeDos dos = WaitingMachine(tail);
    ExpectWaitedAndEnded(dos, BannerLine() + StartRefusal());
    // Nothing of the dispatch runs: no directory report, no file opened.
    EXPECT_EQ(std::count_if(dos.log.begin(), dos.log.end(),
                            [](const std::string& e) { return e.starts_with("Open"); }),
              0);
  }
}

TEST(MainSequenceTest, SwitchWithNothingBeforeItIsRefused) {
  // Once blanks of both widths are trimmed, the switch stands at the first byte in these tails and
  // nothing is left before it. What follows does not count: "/BAT MEMO.TXT" has no name, and "/BAT
  // /H" does not reach the help screen.
  const std::vector<std::string> tails = {
      "/BAT",          "/bat",
      "   /BAT",       kWideBlank + "/BAT",
      kWideBlank + " " + kWideBlank + "/bat",
      " " + kWideBlank + "  /BAT",
      "/BATMEMO.TXT",  "/BAT MEMO.TXT",
      "/BAT /H",       "/BAT/?"};
  for (const std::string& tail : tails) {
    SCOPED_TRACE("tail [" + Readable(tail) + "]");
    FakeDos dos = WaitingMachine(tail);
    ExpectWaitedAndEnded(dos, BannerLine() + MissingNameRefusal());
  }
}

// --- Help screen -------------------------------------------------------------------

TEST(MainSequenceTest, HelpSwitchBeforeTheSwitchShowsTheHelpScreen) {
  // A help switch works anywhere before the first "/BAT", even in the middle of a name:
  // "MEMO/H.TXT /BAT" shows the help and launches nothing. Behind the switch it has no effect, as
  // "MEMO.TXT /BAT /H" in the dispatch table shows.
  const std::vector<std::string> tails = {
      "/H /BAT",          "/? /BAT",         "/h /bat",
      "/? /H /BAT",       "/H/BAT",          "MEMO/H.TXT /BAT",
      "MEMO.TXT/? /BAT",  "MEMO.TXT /h /BAT /BAT",
      "  /H   /BAT"};
  for (const std::string& tail : tails) {
    SCOPED_TRACE("tail [" + Readable(tail) + "]");
    FakeDos dos = WaitingMachine(tail);
    ExpectWaitedAndEnded(dos, BannerLine() + HelpScreen());
  }
}

TEST(MainSequenceTest, HelpScreenNeedsNoConfigurationAnywhere) {
  // ZUKIRA names a directory without ZUKIRA.CFG and drive A: does not exist:
  // the screen is the same, and the directory is never looked at.
  FakeDos dos = WaitingMachine("/H /BAT");
  ExpectWaitedAndEnded(dos, BannerLine() + HelpScreen());
  for (const std::string& entry : dos.log) {
    EXPECT_FALSE(entry.starts_with("Open")) << entry;
  }
}

// --- Dispatch: what the argument leaves in TargetName ----------------------

TEST(MainSequenceTest, NameBeforeTheSwitchBecomesTheTargetName) {
  struct DispatchCase {
    const char* name;
    std::string tail;
    // TargetName is not read directly. It shows in what follows "cat " on the launch line and in
    // the script, so blanks before the switch must appear here: "MEMO.TXT    /BAT" keeps all four.
    std::string target;
  };
  const std::vector<DispatchCase> cases = {
      {"usual start", "MEMO.TXT /BAT", "MEMO.TXT "},
      {"lower-case name and switch", "memo.txt /bat", "MEMO.TXT "},
      {"several blanks before the switch kept", "MEMO.TXT    /BAT",
       "MEMO.TXT    "},
      {"switch right after the name", "MEMO.TXT/BAT", "MEMO.TXT"},
      {"switch with more letters", "MEMO.TXT /BATX", "MEMO.TXT "},
      {"help switch after the switch dropped", "MEMO.TXT /BAT /H", "MEMO.TXT "},
      {"question mark after the switch dropped", "memo.txt /bat /?", "MEMO.TXT "},
      {"first switch inside the name decides", "A/BATB /BAT", "A"},
      {"leading half-width blanks gone", "   memo.txt /bat", "MEMO.TXT "},
      {"leading full-width blank gone", kWideBlank + "memo.txt /bat", "MEMO.TXT "},
      {"full-width letters upper-cased", Cp(u8"ｍｅｍｏ /bat"), Cp(u8"ＭＥＭＯ ")},
      {"second bytes never upper-cased", Cp(u8"ビデオ.txt /bat"),
       Cp(u8"ビデオ.TXT ")},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos = DispatchMachine(c.tail, &kCatchAll);
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, Dispatch("cat " + c.target)) << Readable(dos.out);
    // The blank kept before the switch ends up before the line end, as in "cat MEMO.TXT \r\n". A
    // script that was never written compares unequal too.
    EXPECT_EQ(dos.FileContent("/work/ZUKIRAEX.BAT"), "cat " + c.target + "\r\n");
    EXPECT_FALSE(dos.stalled);
    ExpectConsoleRestored(dos, true);
  }
}

TEST(MainSequenceTest, TabBeforeTheNameBecomesItsFirstByte) {
  // In the second tail the skipping of blanks ends at the tab, so both tails give the same name.
  // The loop variable is a copy because the list holds character pointers, from which each string
  // is made.
  for (const std::string tail : {"\tmemo.txt /bat", "  \tmemo.txt /bat"}) {
    SCOPED_TRACE("tail [" + tail + "]");
    FakeDos dos = DispatchMachine(tail, &kCatchAll);
    dos.stdout_console = false;  // the tab reaches the output as a byte
    EXPECT_EQ(RunOn(dos), 0);
    EXPECT_EQ(dos.out, Dispatch("cat \tMEMO.TXT ")) << Readable(dos.out);
    ASSERT_EQ(dos.executed.size(), 1u);
    // The redirection directly follows the launch line, so the blank that belonged to the name
    // stands before ">" and reaches the script.
    EXPECT_NE(dos.executed[0].second.find("/C ECHO cat \tMEMO.TXT >ZUKIRAEX.BAT\r"),
              std::string::npos);
    EXPECT_EQ(dos.FileContent("/work/ZUKIRAEX.BAT"), "cat \tMEMO.TXT \r\n");
  }
}

// --- Banner and console state ------------------------------------------------------

TEST(MainSequenceTest, BannerIsOneLineWithinEightyColumns) {
  // An empty tail is refused, but only after the banner has been printed.
  FakeDos dos = WaitingMachine("");
  ASSERT_EQ(RunOn(dos), 0);
  std::string first = dos.out.substr(0, dos.out.find("\r\n"));
  EXPECT_TRUE(first.starts_with(Cp(u8"[[ ﾌｧｲﾙ頭判別ﾌﾟﾛｸﾞﾗﾑ  ZUKIRA Ver.0.7  ")))
      << Readable(first);
  EXPECT_TRUE(first.ends_with(" ]]")) << Readable(first);
  // Every character of the line takes one column per byte in CP932.
  EXPECT_LE(first.size(), 80u);
  // Ties BannerLine() to the literal pieces checked above; the tests of the refusals and the help
  // screen rely on that helper for the banner.
  EXPECT_EQ(first + "\r\n", BannerLine());
}

TEST(MainSequenceTest, SavedBreakCheckSettingIsPutBack) {
  // Both settings are needed: with the check on at the start alone, a program that simply switched
  // it on at the end would pass too.
  for (bool at_start : {true, false}) {
    SCOPED_TRACE(at_start ? "on at start" : "off at start");
    FakeDos dos = WaitingMachine("MEMO.TXT");
    dos.break_check = at_start;
    EXPECT_EQ(RunOn(dos), 0);
    ExpectConsoleRestored(dos, at_start);
  }
}

TEST(MainSequenceTest, RedirectedInputUsedUpAtTheKeyWaitEndsQuietly) {
  // Fewer than twenty bytes: the wait runs dry and the run takes the
  // ordinary end, with nothing more printed.
  FakeDos dos = DispatchMachine("/BAT");
  // Three bytes and then the end of input, with no key queued by this test. ExpectWaitedAndEnded
  // does not fit here because it demands a keyboard wait.
  dos.stdin_console = false;
  dos.stdin_bytes = "abc";
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out, BannerLine() + MissingNameRefusal()) << Readable(dos.out);
  EXPECT_EQ(dos.closing_prompts, 0);
  ExpectConsoleRestored(dos, true);
}


// --- The command argument ----------------------------------------------------

struct ArgumentCase {
  const char* name;
  // May contain NUL, so it is not a character pointer. Literals with a NUL are given their length
  // by hand: "  \0memo" is 2 + 1 + 4 = 7 bytes.
  std::string tail;
  std::string want;
};

TEST(CommandArgumentTest, TailBecomesTheNormalisedArgument) {
  const std::string& w = kWideBlank;
  // NUL and CR end the copy, so "memo \0x" is copied as "memo " and then trimmed to "MEMO", while
  // LF is copied like a letter. In CP932 the second byte of ビ is 0x72, the code of 'r';
  // upper-casing byte by byte would turn it into 0x52 and spoil the character. A lead byte with
  // nothing after it stays as it is.
  const std::vector<ArgumentCase> cases = {
      {"empty tail", "", ""},
      {"only half-width blanks", "     ", ""},
      {"only full-width blanks", w + w, ""},
      {"blanks of both kinds only", " " + w + " " + w + " ", ""},
      {"usual start", "MEMO.TXT /BAT", "MEMO.TXT /BAT"},
      {"lower case upper-cased", "memo.txt /bat", "MEMO.TXT /BAT"},
      {"leading half-width blanks skipped", "   memo.txt /bat", "MEMO.TXT /BAT"},
      {"trailing blanks trimmed", "memo.txt /bat   ", "MEMO.TXT /BAT"},
      {"blanks inside kept", "memo.txt   /bat", "MEMO.TXT   /BAT"},
      {"leading full-width blank trimmed by the normalisation",
       w + "memo /bat", "MEMO /BAT"},
      {"full-width then half-width blank at the start", w + " memo /bat",
       "MEMO /BAT"},
      {"trailing full-width blank trimmed", "memo /bat" + w, "MEMO /BAT"},
      {"tab at the start kept", "\tmemo /bat", "\tMEMO /BAT"},
      {"tab after skipped blanks kept", "  \tmemo /bat", "\tMEMO /BAT"},
      {"blank after a leading tab kept", "\t memo /bat", "\t MEMO /BAT"},
      {"tab at the end kept", "memo /bat\t", "MEMO /BAT\t"},
      {"copy ends at NUL", std::string("memo\0 /bat", 10), "MEMO"},
      {"copy ends at CR", "memo /bat\rjunk", "MEMO /BAT"},
      {"CR first gives nothing", "\rmemo /bat", ""},
      {"NUL right after the blanks gives nothing", std::string("  \0memo", 7), ""},
      {"blank before the NUL trimmed", std::string("memo \0x", 7), "MEMO"},
      {"LF is an ordinary byte", "memo\n/bat", "MEMO\n/BAT"},
      {"second byte in a-z kept (bi)", Cp(u8"ビデオ.txt /bat"),
       Cp(u8"ビデオ.TXT /BAT")},
      {"second byte in a-z kept (di)", Cp(u8"ヂ") + "a", Cp(u8"ヂ") + "A"},
      {"full-width letters upper-cased", Cp(u8"ｍｅｍｏ /bat"),
       Cp(u8"ＭＥＭＯ /BAT")},
      {"half-width katakana unchanged", Cp(u8"ﾒﾓ.txt /bat"),
       Cp(u8"ﾒﾓ.TXT /BAT")},
      {"lead byte last kept", "memo\x83", "MEMO\x83"},
      {"digits and signs unchanged", "a-1_b!/?/h", "A-1_B!/?/H"},
  };
  for (const ArgumentCase& c : cases) {
    std::string got = CommandArgument(c.tail);
    EXPECT_EQ(got, c.want) << c.name << ": tail [" << Hex(c.tail) << "] got ["
                           << Hex(got) << "] \"" << Readable(got) << "\"";
  }
}

TEST(CommandArgumentTest, CopyLongerThanTheTextLimitRaisesError14) {
  struct LimitCase {
    const char* name;
    std::string tail;
    bool raises;
  };
  // The count starts after the skipped blanks and stops at NUL or CR, so text behind a CR costs
  // nothing. It is taken before the normalisation: 32767 letters and one blank are 32768 bytes and
  // raise the error, even though the blank would be trimmed.
  const std::string full(32767, 'a');
  const std::vector<LimitCase> cases = {
      {"exactly 32767 bytes", full, false},
      {"32768 bytes", full + "a", true},
      {"32767 bytes after skipped blanks", "    " + full, false},
      {"32767 bytes, then CR and more", full + "\r" + "more", false},
      {"32767 bytes, then NUL and more", full + std::string(1, '\0') + "more",
       false},
      {"32768 bytes of which the end is blanks", full + " ", true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.raises) {
      // Caught by hand so that the error number can be compared; ADD_FAILURE is reached when the
      // call returns without raising.
      try {
        (void)CommandArgument(c.tail);
        ADD_FAILURE() << "no error raised";
      } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), err::kOutOfStringSpace);
      }
    } else {
      std::string got;
      EXPECT_NO_THROW(got = CommandArgument(c.tail));
      EXPECT_EQ(got, std::string(32767, 'A'));
    }
  }
}

TEST(CommandArgumentTest, GetCommandLineTakesTheMachinesTail) {
  platform::FakeDos dos;
  dos.tail = "  memo.txt /bat";
  // Plain Run would name testing::Test::Run inside a test body, hence the qualification.
  zukira::Run run(dos);
  GetCommandLine(run);
  EXPECT_EQ(run.state.CmdArg, "MEMO.TXT /BAT");
  EXPECT_EQ(dos.out, "");  // nothing is printed
}

TEST(CutBeforeSwitchTest, KeepsEverythingBeforeTheSwitch) {
  struct CutCase {
    const char* name;
    std::string argument;
    std::int16_t bat_pos;
    std::string want;
  };
  // The byte at bat_pos, counted from 1, is the first one dropped. In "\tMEMO /BAT" the tab is 1,
  // the blank 6 and the slash 7, so six bytes remain. Nothing is trimmed by the cut: blanks before
  // the switch stay.
  const std::vector<CutCase> cases = {
      {"one blank before the switch", "MEMO.TXT /BAT", 10, "MEMO.TXT "},
      {"several blanks kept", "MEMO.TXT   /BAT", 12, "MEMO.TXT   "},
      {"switch right after the name", "MEMO.TXT/BAT", 9, "MEMO.TXT"},
      {"one byte before the switch", "A/BAT", 2, "A"},
      {"everything after the switch dropped", "MEMO /BAT /H MORE", 6, "MEMO "},
      {"switch with more letters", "MEMO /BATX", 6, "MEMO "},
      {"first occurrence inside the name", "A/BATB /BAT", 2, "A"},
      {"tab before the name kept", "\tMEMO /BAT", 7, "\tMEMO "},
      {"double-byte name cut by bytes", Cp(u8"表示 /BAT"), 6, Cp(u8"表示 ")},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(CutBeforeSwitch(c.argument, c.bat_pos), c.want)
        << c.name << ": got \"" << Readable(CutBeforeSwitch(c.argument, c.bat_pos))
        << "\"";
  }
}

}  // namespace
}  // namespace zukira::test
