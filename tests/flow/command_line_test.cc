// The command argument: how the command tail becomes CmdArg (blanks skipped,
// the copy ended at NUL or CR, letters upper-cased character by character,
// then normalised), and the cut before "/BAT".
#include "flow/main_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/basic_error.h"
#include "runtime/run.h"
#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira {
namespace {

using test::Cp;
using test::Hex;
using test::kWideBlank;
using test::Readable;

// A tail is held as a std::string because some tails carry a NUL. Those are built with an explicit
// length that has to count the NUL: "memo\0 /bat" is 4 + 1 + 5 = 10 bytes.
struct ArgumentCase {
  const char* name;
  std::string tail;
  std::string want;
};

TEST(CommandArgumentTest, TailBecomesTheNormalisedArgument) {
  const std::string& w = kWideBlank;
  // Only half-width blanks are skipped before the copy, so a tab stops the skipping and "\t memo"
  // keeps both the tab and the blank behind it. A full-width blank stops it too, but the
  // normalisation afterwards trims blanks of both widths, so nothing of w + " memo" is left before
  // MEMO. Upper-casing must step over double-byte characters: the second byte of ヂ in CP932 is
  // 0x61, the code of 'a', and changing it would give another character.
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
    // A failure prints the bytes in hex as well, since a tab, a CR or a NUL is hard to see in
    // plain text.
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
  // The limit counts the bytes copied, not the tail and not the final result. Four blanks plus
  // full make 32771 bytes and pass, because the blanks are skipped first; full plus one trailing
  // blank makes 32768 copied bytes and raises, though trimming would bring it back to 32767.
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
      // EXPECT_THROW would check the type alone; the catch is needed to read the error number. An
      // exception of another type leaves the test body and is reported by GoogleTest.
      try {
        (void)CommandArgument(c.tail);
        ADD_FAILURE() << "no error raised";
      } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), err::kOutOfStringSpace);
      }
    } else {
      // Declared outside the macro, which puts its statement in a block of its own, so that the
      // result can still be compared below.
      std::string got;
      EXPECT_NO_THROW(got = CommandArgument(c.tail));
      EXPECT_EQ(got, std::string(32767, 'A'));
    }
  }
}

TEST(CommandArgumentTest, GetCommandLineTakesTheMachinesTail) {
  platform::FakeDos dos;
  dos.tail = "  memo.txt /bat";
  // The qualified name is needed: inside a TEST body plain Run finds the member function
  // testing::Test::Run first.
  zukira::Run run(dos);
  GetCommandLine(run);
  EXPECT_EQ(run.state.CmdArg, "MEMO.TXT /BAT");
  EXPECT_EQ(dos.out, "");  // nothing is printed
}

TEST(CutBeforeSwitchTest, KeepsEverythingBeforeTheSwitch) {
  struct CutCase {
    const char* name;
    std::string argument;
    // Counted in bytes from 1, so bat_pos - 1 bytes are kept: 10 for "MEMO.TXT /BAT" leaves nine,
    // the blank included. The two characters of 表示 take two bytes each, which puts the switch
    // behind them at 4 + 1 + 1 = 6.
    std::int16_t bat_pos;
    std::string want;
  };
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
}  // namespace zukira
