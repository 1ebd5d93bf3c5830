// The configuration check: one fixture per kind of finding, and the files
// that must come out clean because the program reads them as meant.
#include "wrapper/cfg_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/texts.h"

namespace zukira::wrapper {

// Feeds whole configuration texts, held in memory, to FindProblems and compares the findings with
// an expected list. Small builders make both sides of a case, so the bytes can be CP932, UTF-8 or
// deliberately broken. One parameterised test takes each case from a table, and a file that must
// come out clean is a case wanting an empty list. When a comparison fails, googletest prints
// findings through this function, which turns the CP932 heads into UTF-8.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{problem " << static_cast<int>(f.problem) << ", line " << f.line
      << ", head \"" << testing::Readable(f.head) << "\", other \""
      << testing::Readable(f.other_head) << "\" line " << f.other_line
      << ", count " << f.count << ", byte " << static_cast<int>(f.byte) << "}";
}

namespace {

using testing::Cp;
using testing::Lines;

struct Case {
  // Becomes part of the googletest name through the lambda at the end of the table, so it must be
  // unique and hold only letters, digits and underscores.
  std::string label;
  std::string bytes;
  // What count holds depends on the problem: further UTF-8 lines after the first for kUtf8Text,
  // the byte's column from 1 for kNotCp932 (10 for the \x82 after "MEMO,cat "), the command's
  // length for kCommandTooLong.
  std::vector<Finding> want;

  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }
};

// Copies the UTF-8 bytes unconverted, where Cp gives CP932, to play a file saved in the wrong
// encoding.
std::string Utf8Text(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// Numbering starts at 10 so that no head begins another: H1 would shadow H10. Entries(18) runs
// from H10 to H27; past 90 entries, H100 would fall under H10.
std::string Entries(int count) {
  std::string out;
  for (int i = 10; i < 10 + count; ++i) {
    out += 'H';
    out += std::to_string(i);
    out += ",cmd\r\n";
  }
  return out;
}

Finding At(Problem problem, int line, std::string head = {}) {
  return {.problem = problem, .line = line, .head = std::move(head)};
}

Finding Decided(Problem problem, int line, std::string head, int other_line,
                std::string other_head = {}) {
  return {.problem = problem,
          .line = line,
          .head = std::move(head),
          .other_head = std::move(other_head),
          .other_line = other_line};
}

class FindProblemsTest : public ::testing::TestWithParam<Case> {};

// Comparing vectors checks order and number too, so an extra finding fails a case as surely as a
// lost one.
TEST_P(FindProblemsTest, ReportsWhatTheProgramWouldDoUnexpectedly) {
  EXPECT_EQ(FindProblems(GetParam().bytes), GetParam().want);
}

const std::string kLongLine(32768, 'A');

INSTANTIATE_TEST_SUITE_P(
    Cases, FindProblemsTest,
    ::testing::Values(
        // Read as meant.
        Case{"CommentsEntriesAndCatchAll",
             Lines({"' heads, commands", "REM a,b", "", "no comma",
                    "README,less", "READ,more", "MEMO ,cat", "!OTHER!,file"}),
             {}},
        Case{"Cp932JapaneseIsNoUtf8", Lines({Cp(u8"' 説明,メモ"), Cp(u8"ﾃｧ,cat"),
                                               Cp(u8"メモ,echo ビデオ")}),
             {}},
        Case{"CrAloneAndNoLastLineEnd", "MEMO,cat\rREADME,less", {}},
        Case{"NothingAfterTheEndOfDataIsRead",
             Lines({"MEMO,cat"}) + "\x1A" + "memo,\xFF\n", {}},
        Case{"EmptyHeadAtTheEndStopsNothingElse", Lines({"MEMO,cat", ",stop"}), {}},

        // Line ends.
        Case{"LfAloneMakesTheFileOneLine", "MEMO,cat\nREADME,less\n",
             {At(Problem::kWholeFileOneLine, 1)}},
        Case{"StrayLfJoinsTheNextLineAndShiftsTheCount",
             "A,x\r\nB,y\nC,z\r\nd,w\r\n",
             {At(Problem::kLfLineEnds, 2), At(Problem::kLowerCaseHead, 4, "d")}},

        // Encoding.
        Case{"Utf8TextReportedOnceWithTheOtherLines",
             Lines({Utf8Text(u8"' 説明"), "MEMO,cat", Utf8Text(u8"' もう一つ"),
                    Utf8Text(u8"メモ,cat")}),
             {{.problem = Problem::kUtf8Text, .line = 1, .count = 2}}},
        Case{"Utf8MarkAtTheStart", "\xEF\xBB\xBFMEMO,cat\r\n",
             {At(Problem::kUtf8Text, 1)}},
        Case{"BytesThatAreNotCp932",
             Lines({"MEMO,cat \x82", "\xFF" "A,x", "A,\x85\x40"}),
             {{.problem = Problem::kNotCp932, .line = 1, .count = 10, .byte = 0x82},
              {.problem = Problem::kNotCp932, .line = 2, .count = 1, .byte = 0xFF},
              {.problem = Problem::kNotCp932, .line = 3, .count = 3, .byte = 0x85}}},

        // Heads that never fit.
        Case{"LowerCaseHeads",
             Lines({"memo,cat", Cp(u8"ｍｅｍｏ,cat"), "!other!,file", Cp(u8"ビデオ,x"),
                    "rem x,y"}),
             {At(Problem::kLowerCaseHead, 1, "memo"),
              At(Problem::kLowerCaseHead, 2, Cp(u8"ｍｅｍｏ")),
              At(Problem::kLowerCaseHead, 3, "!other!"),
              At(Problem::kLowerCaseHead, 5, "rem x")}},
        Case{"HeadsThatBeginWithABlank",
             Lines({" MEMO,cat", Cp(u8"　MEMO,cat"), " 'X,y"}),
             {At(Problem::kBlankFirstHead, 1, " MEMO"),
              At(Problem::kBlankFirstHead, 2, Cp(u8"　MEMO")),
              At(Problem::kBlankFirstHead, 3, " 'X")}},

        // Entries never tried or never read.
        Case{"EntriesAfterTheCatchAll",
             Lines({"MEMO,cat", "!OTHER!,file", "' note", "README,less", ",x"}),
             {Decided(Problem::kAfterCatchAll, 4, "README", 2),
              Decided(Problem::kAfterCatchAll, 5, "", 2)}},
        Case{"EntriesAfterAnEmptyHead", Lines({",stop", "MEMO,cat", "!OTHER!,file"}),
             {Decided(Problem::kAfterEmptyHead, 2, "MEMO", 1),
              Decided(Problem::kAfterEmptyHead, 3, "!OTHER!", 1)}},
        Case{"EntriesPastTheEighteenth",
             Lines({"' first"}) + Entries(18) + Lines({"' more", "MORE,x", "more,x"}),
             {At(Problem::kBeyondCapacity, 21, "MORE"),
              At(Problem::kBeyondCapacity, 22, "more")}},
        Case{"NothingPastTheEighteenthIsChecked",
             Entries(18) + Lines({"\xFF", kLongLine}), {}},

        // Heads that never win.
        Case{"ShorterHeadAboveALongerOne", Lines({"READ,less", "MEMO,cat", "README,more"}),
             {Decided(Problem::kShadowedHead, 3, "README", 1, "READ")}},
        Case{"DuplicateHead", Lines({"MEMO,cat", "README,less", "MEMO,more"}),
             {Decided(Problem::kDuplicateHead, 3, "MEMO", 1)}},
        Case{"HeadsThatNeverFitShadowNothing",
             Lines({"read,x", "README,less", "READ ,x"}),
             {At(Problem::kLowerCaseHead, 1, "read")}},

        // Commands too long for any name.
        Case{"CommandLengthAtTheLimit",
             Lines({"MEMO," + std::string(100, 'c'), "TEXT ," + std::string(100, 'c'),
                    "A," + std::string(103, 'c'), "!OTHER!," + std::string(103, 'c')}),
             {}},
        Case{"CommandOneBytePastTheLimit",
             Lines({"MEMO," + std::string(101, 'c'), "!OTHER!," + std::string(104, 'c')}),
             {{.problem = Problem::kCommandTooLong, .line = 1, .head = "MEMO", .count = 101},
              {.problem = Problem::kCommandTooLong, .line = 2, .head = "!OTHER!",
               .count = 104}}},

        // The program cannot, or finds nothing to, read.
        Case{"LineTooLongForTheProgram", Lines({"MEMO,cat", "' x", kLongLine, "memo,x"}),
             {At(Problem::kLineTooLong, 3)}},
        Case{"NoEntry", Lines({"' only a comment", "no comma"}), {At(Problem::kNoEntry, 0)}},
        Case{"EmptyFile", "", {At(Problem::kNoEntry, 0)}}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.label; });

// The command-length cases depend on this number. MEMO with 100 bytes and A with 103 both make
// 104, two under 106, and one byte more after MEMO is reported. The catch-all has the same limit
// as a one-byte head, 103.
TEST(MaxLaunchLine, IsWhatTheInterpreterLineLeaves) { EXPECT_EQ(MaxLaunchLine(), 106u); }

}  // namespace
}  // namespace zukira::wrapper
