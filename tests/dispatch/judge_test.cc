// Head matching through whole runs: the first slot whose head is the
// catch-all or begins the file name, in table order, and the report lines of
// each outcome.
#include "dispatch/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::FakeDos;
using test::CatchAllLine;
using test::DispatchMachine;
using test::FoundLine;
using test::JudgingLine;
using test::LaunchLine;
using test::NoSlotReport;
using test::Readable;

// Everything printed from the empty line before the matching heading on.
std::string FromJudging(const std::string& out) {
  // The text is returned up to the end of the output, so a line printed after the expected outcome
  // also makes the comparison fail. Without a heading the marker is returned, which can't equal an
  // expected text.
  std::size_t at = out.find("\r\n" + JudgingLine());
  return at == std::string::npos ? "(no matching)" : out.substr(at);
}

struct JudgeCase {
  const char* name;
  // Entries of the form head,command, each ended by CR LF; their order is the order of the slots.
  std::string config;
  // The command tail: the file name up to the slash of /BAT. Blanks before the slash belong to the
  // name, so "ABC /BAT" gives the four bytes "ABC ".
  std::string tail;
  std::string want;  // the lines after the matching heading
  std::string script;  // what ZUKIRAEX.BAT holds; empty: not written
};

void ExpectCases(const std::vector<JudgeCase>& cases) {
  for (const JudgeCase& c : cases) {
    FakeDos dos = DispatchMachine(c.tail, &c.config);
    // A run that finds no slot also ends with 0, so the outcome can be told only from the output
    // and the script.
    EXPECT_EQ(test::RunOn(dos), 0) << c.name;
    std::string want = "\r\n" + JudgingLine() + c.want;
    EXPECT_EQ(FromJudging(dos.out), want)
        << c.name << "\n got: " << Readable(FromJudging(dos.out))
        << "\nwant: " << Readable(want);
    // Neither a launch nor the report of a missing slot may wait for a key or ask for one at the
    // end.
    EXPECT_EQ(dos.keyboard_waits, 0) << c.name;
    EXPECT_EQ(dos.closing_prompts, 0) << c.name;
    EXPECT_FALSE(dos.stalled) << c.name;
    auto script = dos.FileContent("/work/ZUKIRAEX.BAT");
    // Without a fitting slot the interpreter must not be started at all, which is why the list of
    // executed programs is checked as well as the missing file.
    if (c.script.empty()) {
      EXPECT_FALSE(script.has_value()) << c.name << ": " << script.value_or("");
      EXPECT_TRUE(dos.executed.empty()) << c.name;
    } else {
      EXPECT_EQ(script.value_or("(none)"), c.script) << c.name;
    }
  }
}

TEST(JudgeHead, FirstFitInTableOrder) {
  // "ABC " begins with both A and AB, so in the first two rows the order of the entries alone
  // decides, not the length of the head. The launch line is the command, one blank and the name:
  // "CMDA", " " and "ABC " give "CMDA ABC ". The catch-all gets its own report line, even for a
  // name that begins with the same text.
  ExpectCases({
      {"the head A before AB", "A,CMDA\r\nAB,CMDB\r\n", "ABC /BAT",
       FoundLine("A") + LaunchLine("CMDA ABC "), "CMDA ABC \r\n"},
      {"AB before A", "AB,CMDB\r\nA,CMDA\r\n", "ABC /BAT",
       FoundLine("AB") + LaunchLine("CMDB ABC "), "CMDB ABC \r\n"},
      {"a later slot", "X,CMDX\r\nY,CMDY\r\nAB,CMDB\r\n", "ABC /BAT",
       FoundLine("AB") + LaunchLine("CMDB ABC "), "CMDB ABC \r\n"},
      {"prefix slot before the catch-all", "A,CMDA\r\n!OTHER!,CMDX\r\n", "ABC /BAT",
       FoundLine("A") + LaunchLine("CMDA ABC "), "CMDA ABC \r\n"},
      {"catch-all in the last slot", "A,CMDA\r\n!OTHER!,CMDX\r\n", "XYZ /BAT",
       CatchAllLine() + LaunchLine("CMDX XYZ "), "CMDX XYZ \r\n"},
      {"catch-all in slot 1", "!OTHER!,CMDX\r\nABC,CMDA\r\n", "ABC /BAT",
       CatchAllLine() + LaunchLine("CMDX ABC "), "CMDX ABC \r\n"},
      {"catch-all for a name beginning with it", "!OTHER!,CMDX\r\n", "!OTHER!.TXT /BAT",
       CatchAllLine() + LaunchLine("CMDX !OTHER!.TXT "), "CMDX !OTHER!.TXT \r\n"},
      {"a double-byte head", "\x83\x81\x83\x82,EDIT\r\n", "\x83\x81\x83\x82.TXT /BAT",
       FoundLine("\x83\x81\x83\x82") + LaunchLine("EDIT \x83\x81\x83\x82.TXT "),
       "EDIT \x83\x81\x83\x82.TXT \r\n"},
  });
}

TEST(JudgeHead, ThreeFittingSlotsInTheMiddleOfEighteen) {
  std::string config;
  for (int i = 1; i <= 18; ++i) {
    // Slots 7 to 9 get the heads MEM, MEMO and M, which all begin MEMO.TXT; the other heads start
    // with Q and do not fit. Slot 7 has neither the longest nor the shortest of the three, so
    // choosing by length in either direction would give a command other than C7.
    if (i == 7 || i == 8 || i == 9) {
      config += i == 7 ? "MEM" : i == 8 ? "MEMO" : "M";
    } else {
      config.append("Q").append(std::to_string(i));
    }
    config.append(",C").append(std::to_string(i)).append("\r\n");
  }
  ExpectCases({{"slot 7", config, "MEMO.TXT /BAT",
                FoundLine("MEM") + LaunchLine("C7 MEMO.TXT "), "C7 MEMO.TXT \r\n"}});
}

TEST(JudgeHead, OnlyTheExactCatchAllIsOne) {
  // The catch-all is recognised only by an exact match of the whole head. A head that differs by a
  // blank or by case is treated as an ordinary prefix: "!OTHER! " fits the name "!OTHER! " because
  // the blank before the switch is part of the name.
  ExpectCases({
      {"!other! in lower case", "!other!,CMDX\r\n", "XYZ /BAT", NoSlotReport(), ""},
      {"!other! never fits an upper-cased name", "!other!,CMDX\r\n", "!other! /BAT",
       NoSlotReport(), ""},
      {"a blank after it", "!OTHER! ,CMDX\r\n", "XYZ /BAT", NoSlotReport(), ""},
      {"a blank before it", " !OTHER!,CMDX\r\n", "XYZ /BAT", NoSlotReport(), ""},
      {"with a blank it is a prefix head", "!OTHER! ,CMDX\r\n", "!OTHER! /BAT",
       FoundLine("!OTHER! ") + LaunchLine("CMDX !OTHER! "), "CMDX !OTHER! \r\n"},
      {"!OTHER!X is a prefix head", "!OTHER!X,CMDX\r\n", "!OTHER!XY /BAT",
       FoundLine("!OTHER!X") + LaunchLine("CMDX !OTHER!XY "), "CMDX !OTHER!XY \r\n"},
  });
}

TEST(JudgeHead, HeadsAreComparedAsStored) {
  // Only the name is upper-cased, so a head with a lower-case letter can't match it. With abc
  // before ABC, the first slot is passed over and the second taken. Full-width letters follow the
  // same rule: the name 82 81 becomes 82 60, and the head 82 81 no longer fits.
  ExpectCases({
      {"lower-case head never fits", "abc,CMDL\r\n", "abc.txt /BAT", NoSlotReport(), ""},
      {"mixed-case head never fits", "Abc,CMDL\r\n", "ABC.TXT /BAT", NoSlotReport(), ""},
      {"the same head in upper case", "abc,CMDL\r\nABC,CMDU\r\n", "abc.txt /BAT",
       FoundLine("ABC") + LaunchLine("CMDU ABC.TXT "), "CMDU ABC.TXT \r\n"},
      {"full-width lower case never fits", "\x82\x81,CMD\r\n", "\x82\x81 /BAT", NoSlotReport(),
       ""},
      {"a head longer than the name", "ABCD,CMD\r\n", "ABC/BAT", NoSlotReport(), ""},
      {"a head longer than the name and its blank", "ABC  ,CMD\r\n", "ABC /BAT",
       NoSlotReport(), ""},
      {"a head equal to the whole name", "ABC,CMD\r\n", "ABC/BAT",
       FoundLine("ABC") + LaunchLine("CMD ABC"), "CMD ABC\r\n"},
      {"a head equal to the name and its blank", "ABC ,CMD\r\n", "ABC /BAT",
       FoundLine("ABC ") + LaunchLine("CMD ABC "), "CMD ABC \r\n"},
  });
}

TEST(JudgeHead, TrailingBlankOfTheName) {
  // A blank at the end of a head is compared like any other byte. The head "TEST.DOC " has nine
  // bytes: it fits when a blank stands before the switch and fails when the switch follows the
  // name directly.
  ExpectCases({
      {"head without blank, name with", "TEST.DOC,VIEW\r\n", "TEST.DOC /BAT",
       FoundLine("TEST.DOC") + LaunchLine("VIEW TEST.DOC "), "VIEW TEST.DOC \r\n"},
      {"head with blank, name with", "TEST.DOC ,VIEW\r\n", "TEST.DOC /BAT",
       FoundLine("TEST.DOC ") + LaunchLine("VIEW TEST.DOC "), "VIEW TEST.DOC \r\n"},
      {"head with blank, name without", "TEST.DOC ,VIEW\r\n", "TEST.DOC/BAT",
       NoSlotReport(), ""},
      {"head without blank, name without", "TEST.DOC,VIEW\r\n", "TEST.DOC/BAT",
       FoundLine("TEST.DOC") + LaunchLine("VIEW TEST.DOC"), "VIEW TEST.DOC\r\n"},
      {"several blanks are kept", "T,V\r\n", "T   /BAT",
       FoundLine("T") + LaunchLine("V T   "), "V T   \r\n"},
  });
}

TEST(JudgeHead, EmptyHeadEndsTheWalk) {
  // An empty head would be a prefix of any name, so the walk must test for it before comparing. It
  // ends the walk instead of being skipped: in the first row neither ABC nor the catch-all behind
  // it is reached.
  ExpectCases({
      {"empty head in slot 1", ",CMD0\r\nABC,CMDA\r\n!OTHER!,CMDX\r\n", "ABC /BAT",
       NoSlotReport(), ""},
      {"empty head in slot 3", "X,CMDX\r\nY,CMDY\r\n,CMD0\r\nABC,CMDA\r\n!OTHER!,CMDO\r\n",
       "ABC /BAT", NoSlotReport(), ""},
      {"a fit before the empty head", "X,CMDX\r\nA,CMDA\r\n,CMD0\r\n", "ABC /BAT",
       FoundLine("A") + LaunchLine("CMDA ABC "), "CMDA ABC \r\n"},
      {"the lone comma", ",\r\n!OTHER!,X\r\n", "ABC /BAT", NoSlotReport(), ""},
  });
}

TEST(JudgeHead, EighteenEntriesNoneFits) {
  // Eighteen filled slots with no empty head after them: the walk has to stop after the last entry
  // by its own count and then report that no slot fits.
  std::string config;
  for (int i = 1; i <= 18; ++i) {
    config.append("H").append(std::to_string(i)).append(",C").append(std::to_string(i));
    config += "\r\n";
  }
  ExpectCases({{"no slot", config, "MEMO.TXT /BAT", NoSlotReport(), ""}});
}

TEST(JudgeHead, EmptyCommandStartsTheLaunchLineWithABlank) {
  // The blank between command and name is added even when the command is empty, so the launch line
  // is " MEMO.TXT " and the script keeps that leading blank.
  ExpectCases({{"empty command", "MEMO,\r\n", "MEMO.TXT /BAT",
                FoundLine("MEMO") + LaunchLine(" MEMO.TXT "), " MEMO.TXT \r\n"}});
}

TEST(IsPrefix, CountsBytes) {
  struct Case {
    std::string head;
    std::string name;
    bool want;
  };
  // An empty head counts as a prefix here, so the caller has to end its walk before asking. The
  // literal "\x83\x5C" "A" is split because the hex escape would otherwise take in the A. The last
  // row's head holds two bytes, "A" and a zero, and is therefore longer than the name.
  const Case cases[] = {
      {"A", "ABC", true},
      {"AB", "ABC", true},
      {"ABC", "ABC", true},
      {"ABCD", "ABC", false},
      {"B", "ABC", false},
      {"ABC ", "ABC ", true},
      {"ABC ", "ABC", false},
      {"ABC", "ABC ", true},
      {"abc", "ABC", false},
      {"", "ABC", true},
      {"A", "", false},
      {"\x83", "\x83\x5C", true},  // the cut may split a double-byte character
      {"\x83\x5C", "\x83\x5C" "A", true},
      {"\x83\x5D", "\x83\x5C", false},
      {std::string("A\0", 2), "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPrefix(c.head, c.name), c.want)
        << "\"" << Readable(c.head) << "\" in \"" << Readable(c.name) << "\"";
  }
}

}  // namespace
}  // namespace zukira
