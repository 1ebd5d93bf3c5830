// The configuration check: one fixture per kind of finding, and the files
// that must come out clean because the program reads them as meant.
#include "wrapper/check/cfg_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/texts.h"

namespace zukira::wrapper {

// Gives configuration bytes to the check and compares the list of findings with the expected one,
// order included. One table of cases drives two tests, one with the bytes in one piece and one
// with a reader that hands them out in small pieces. The later tests put a fake host in place of
// PATH, the file system and the drives, so that no result hangs on the machine. The printer below
// stands outside the unnamed namespace, since gtest finds it by argument-dependent lookup, which
// does not look in there.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{problem " << static_cast<int>(f.problem) << ", line " << f.line
      << ", head \"" << test::Readable(f.head) << "\", other \""
      << test::Readable(f.other_head) << "\" line " << f.other_line
      << ", count " << f.count << ", byte " << static_cast<int>(f.byte) << ", word \""
      << test::Readable(f.word) << "\", switches \"" << f.switches << "\", example \""
      << test::Readable(f.example) << "\", place \"" << f.place << "\"}";
}

namespace {

using test::Cp;
using test::Lines;

// The label becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores. An empty want means that the check must find nothing.
struct Case {
  std::string label;
  std::string bytes;
  std::vector<Finding> want;

  // Without this gtest would print a case as a dump of the object's raw bytes.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }
};

std::string Utf8Text(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// Numbers start at 10 so that in the capacity cases no head begins another: Entries(18) gives H10
// to H27. Counted from 1, H1 would begin H10 and bring in a shadowed-head finding. Among 3000
// entries H10 does begin H100, but those stand after an end mark, where they are only counted.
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

// other_line is the earlier line that decides against this one: the catch-all, the empty head, the
// duplicate or the shorter head. other_head is given for the shorter head alone.
Finding Decided(Problem problem, int line, std::string head, int other_line,
                std::string other_head = {}) {
  return {.problem = problem,
          .line = line,
          .head = std::move(head),
          .other_head = std::move(other_head),
          .other_line = other_line};
}

// What count holds depends on the problem: here the blanks at the end of a head, 2 for "TEXT  ",
// or the entries after an end mark.
Finding Counted(Problem problem, int line, std::size_t count, std::string head = {}) {
  return {.problem = problem, .line = line, .head = std::move(head), .count = count};
}

// The bytes a few at a time, as a pipe or a terminal gives them.
LineReader::Source Trickle(std::string_view bytes, std::size_t step) {
  // The lambda is mutable because it cuts what it has given off its own view, so one source serves
  // one pass. It holds a view, not a copy: the bytes must outlive the reader.
  return [bytes, step](std::span<char> buffer) mutable {
    // With no bytes left this is 0, which tells the reader that the data has ended. memcpy is then
    // skipped, since its pointers must be valid even for a length of 0.
    std::size_t n = std::min({buffer.size(), bytes.size(), step});
    if (n > 0) std::memcpy(buffer.data(), bytes.data(), n);
    bytes.remove_prefix(n);
    return platform::DosResult<std::size_t>{n, platform::DosError::kIoError};
  };
}

class FindProblemsTest : public ::testing::TestWithParam<Case> {};

TEST_P(FindProblemsTest, ReportsWhatTheProgramWouldDoUnexpectedly) {
  // Vectors compare in order, so the cases also fix the order of the findings: by rising line
  // number, with 0, for the file as a whole, in front.
  EXPECT_EQ(FindProblems(GetParam().bytes), GetParam().want);
}

// However the bytes come, the same findings; HasFindings agrees.
TEST_P(FindProblemsTest, SameFromAReaderThatTrickles) {
  // Seven bytes cut lines, characters and line ends apart. A line of Entries is 9 bytes long, so
  // where a case starts with Entries(17) the fifth read ends at byte 35, the CR of the fourth
  // line, and its LF comes with the sixth.
  EXPECT_EQ(FindProblems(Trickle(GetParam().bytes, 7)), GetParam().want);
  EXPECT_EQ(HasFindings(GetParam().bytes), !GetParam().want.empty());
}

// Where the check reaches this line it stops, so the lower-case head after it goes unreported;
// after a full table it is not reached at all. It must be defined before the table, which copies
// it during initialization.
const std::string kLongLine(32768, 'A');

const Case kFindProblemsTestCases[] = {
    // Read as meant.
    Case{"CommentsEntriesAndCatchAll",
         Lines({"' heads, commands", "REM a,b", "", "no comma",
                "README,less", "READ,more", "MEMO,cat", "!OTHER!,file"}),
         {}},
    Case{"Cp932JapaneseIsNoUtf8", Lines({Cp(u8"' 説明,メモ"), Cp(u8"ﾃｧ,cat"),
                                           Cp(u8"メモ,echo ビデオ")}),
         {}},
    Case{"CrAloneAndNoLastLineEnd", "MEMO,cat\rREADME,less", {}},
    Case{"NothingAfterTheEndOfDataIsChecked",
         Lines({"MEMO,cat"}) + "\x1A" + "' memo\xFF\n", {}},
    Case{"NulBytesAreDroppedWhereverTheyStand",
         std::string("MEMO,c\0\0\0at\r\n\0\0' x\0\r\n", 21) + std::string(40000, '\0') +
             "READ,less\r\n",
         {}},
    Case{"EmptyHeadAtTheEndStopsNothingElse", Lines({"MEMO,cat", ",stop"}), {}},

    // Line ends.
    Case{"LfAloneMakesTheFileOneLine", "MEMO,cat\nREADME,less\n",
         {At(Problem::kWholeFileOneLine, 1)}},
    Case{"StrayLfJoinsTheNextLineAndShiftsTheCount",
         "A,x\r\nB,y\nC,z\r\nd,w\r\n",
         {At(Problem::kLfLineEnds, 2), At(Problem::kLowerCaseHead, 4, "d")}},
    Case{"NulBetweenLfAndCrLetsTheCrEndTheLine", std::string("A,x\n\0\0\rb,y\r\n", 12),
         {At(Problem::kLfLineEnds, 1), At(Problem::kLowerCaseHead, 3, "b")}},
    // The CR after the LF stays in the line: an editor sees the LF and the
    // CR LF as two line ends.
    Case{"LfThenCrLfInsideALineAreTwoLineEnds", "A,x\n\r\nB,y\r\nc,z\r\n",
         {At(Problem::kLfLineEnds, 1), At(Problem::kLowerCaseHead, 4, "c")}},

    // Encoding.
    Case{"Utf8TextReportedOnceWithTheOtherLines",
         Lines({Utf8Text(u8"' 説明"), "MEMO,cat", Utf8Text(u8"' もう一つ"),
                Utf8Text(u8"メモ,cat")}),
         {{.problem = Problem::kUtf8Text, .line = 1, .other_line = 4, .count = 2}}},
    Case{"Utf8MarkAtTheStart", "\xEF\xBB\xBFMEMO,cat\r\n",
         {{.problem = Problem::kUtf8Text, .line = 1, .other_line = 1}}},
    // Heads in UTF-8 read as CP932 look lower-case, shadowed or
    // duplicated by chance: only the encoding is reported.
    Case{"Utf8HeadsReportedOnceAsTheEncoding",
         Lines({"' list", Utf8Text(u8"メモ,cat"), Utf8Text(u8"メモ帳,less"),
                Utf8Text(u8"ｂｏｏｋ,cat"), "README,less"}),
         {{.problem = Problem::kUtf8Text, .line = 2, .other_line = 2, .count = 2}}},
    Case{"BytesThatAreNotCp932",
         Lines({"MEMO,cat \x82", "\xFF" "A,x", "A,\x85\x40"}),
         {{.problem = Problem::kNotCp932, .line = 1, .count = 10, .byte = 0x82},
          {.problem = Problem::kNotCp932, .line = 2, .count = 1, .byte = 0xFF},
          {.problem = Problem::kNotCp932, .line = 3, .count = 3, .byte = 0x85}}},
    // The byte stands at the end of the first block the reader takes,
    // and its line goes on into the next one.
    Case{"NotCp932InALineAcrossBlocks",
         [] {
           std::string bytes;
           for (int i = 0; i < 3276; ++i) bytes += "' c\r\n";
           return bytes + "AB,\xFF" + std::string(100, 'y') + "\r\n" + Lines({"' end"});
         }(),
         {{.problem = Problem::kNotCp932, .line = 3277, .count = 4, .byte = 0xFF}}},

    // Heads that never fit.
    Case{"LowerCaseHeads",
         Lines({"memo,cat", Cp(u8"ｍｅｍｏ,cat"), "!other!,file", Cp(u8"ビデオ,x"),
                "rem x,y"}),
         {At(Problem::kLowerCaseHead, 1, "memo"),
          At(Problem::kLowerCaseHead, 2, Cp(u8"ｍｅｍｏ")),
          At(Problem::kLowerCaseHead, 3, "!other!"),
          At(Problem::kLowerCaseHead, 5, "rem x")}},
    Case{"HeadsThatEndInBlanks",
         Lines({"MEMO ,cat", "TEXT  ,less", Cp(u8"表　,cat"), "MEMO.TXT,cat"}),
         {Counted(Problem::kBlankLastHead, 1, 1, "MEMO "),
          Counted(Problem::kBlankLastHead, 2, 2, "TEXT  "),
          Counted(Problem::kFullWidthBlankLastHead, 3, 1, Cp(u8"表　"))}},
    // A full-width blank is no blank of a name's end; one that the head
    // holds inside is a character like another.
    Case{"HeadsThatEndInFullWidthBlanks",
         Lines({Cp(u8"MEMO　,cat"), Cp(u8"ﾒﾓ　　,cat"), Cp(u8"MY　MEMO,cat"),
                Cp(u8"ソ　 ,x")}),
         {Counted(Problem::kFullWidthBlankLastHead, 1, 1, Cp(u8"MEMO　")),
          Counted(Problem::kFullWidthBlankLastHead, 2, 2, Cp(u8"ﾒﾓ　　")),
          Counted(Problem::kBlankLastHead, 4, 1, Cp(u8"ソ　 "))}},
    // A comma typed through an input method: the line holds no entry.
    Case{"FullWidthCommas",
         Lines({Cp(u8"ＭＥＭＯ，cat"), Cp(u8"README、less"), Cp(u8"' 説明、続き"),
                Cp(u8"メモ帳,cat"), Cp(u8"表、,x")}),
         {{.problem = Problem::kFullWidthComma, .line = 1, .head = Cp(u8"ＭＥＭＯ"),
           .word = Cp(u8"，"), .example = Cp(u8"ＭＥＭＯ,cat")},
          {.problem = Problem::kFullWidthComma, .line = 2, .head = "README", .word = Cp(u8"、"),
           .example = "README,less"}}},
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
         Entries(18) + Lines({"\xFF", kLongLine}), {At(Problem::kFullTable, 18)}},
    Case{"EighteenEntriesShowTheFullTableNotice",
         Lines({"' first"}) + Entries(18) + Lines({"' more", "no comma"}),
         {At(Problem::kFullTable, 19)}},
    Case{"SeventeenEntriesAndAnEmptyHeadFillTheTableToo",
         Entries(17) + Lines({",stop"}), {At(Problem::kFullTable, 18)}},

    // A 0x1A ends what the program reads: the line it stands in, and the
    // entries after it.
    Case{"EndMarkInTheMiddleOfALine",
         "MEMO,cat\x1AREADME,less\r\n' x\r\nX,y\r\n",
         {Counted(Problem::kHiddenByEndMark, 1, 2)}},
    Case{"EndMarkAtTheStartOfALine",
         Lines({"MEMO,cat", "' x"}) + "\x1A" + Lines({"", "README,less"}),
         {Counted(Problem::kHiddenByEndMark, 3, 1)}},
    Case{"EndMarkAfterALfThatStaysInTheLine",
         "MEMO,cat\n\x1A" "README,less\r\n",
         {At(Problem::kWholeFileOneLine, 1), Counted(Problem::kHiddenByEndMark, 2, 1)}},
    Case{"EndMarkAfterACrAlone", "MEMO,cat\r\x1A\x1AREADME,less\rX,y\x1AY,z",
         {Counted(Problem::kHiddenByEndMark, 2, 2)}},
    Case{"EndMarkFarIntoTheFile",
         [] {
           std::string bytes = Lines({"MEMO,cat"});
           for (int i = 0; i < 3000; ++i) bytes += Lines({"' a comment line"});
           return bytes + "\x1A" + Lines({"X,y"});
         }(),
         {Counted(Problem::kHiddenByEndMark, 3002, 1)}},
    Case{"EndMarkFirstHidesEveryEntry", "\x1A" + Lines({"MEMO,cat"}),
         {At(Problem::kNoEntry, 0), Counted(Problem::kHiddenByEndMark, 1, 1)}},
    // After the mark a 0x1A is a byte like any other: every entry after the
    // first mark is counted, however far it stands (here past the reader's
    // first block, and in a later one).
    Case{"EndMarksAfterTheFirstHideNoLess",
         [] {
           std::string bytes = Lines({"MEMO,cat"});
           for (int i = 0; i < 2000; ++i) bytes += Lines({"' a comment line"});
           return bytes + "\x1A" + Lines({"A,x\x1A"}) + Entries(3000) + "\x1A" + Lines({"Z,z"});
         }(),
         {Counted(Problem::kHiddenByEndMark, 2002, 3002)}},

    // Commands that the program refuses.
    Case{"EmptyCommands", Lines({"MEMO,", "TEXT, \t", "README,less", "!OTHER!,"}),
         {At(Problem::kEmptyCommand, 1, "MEMO"), At(Problem::kEmptyCommand, 2, "TEXT"),
          At(Problem::kEmptyCommand, 4, "!OTHER!")}},

    // Heads that never win.
    Case{"ShorterHeadAboveALongerOne", Lines({"READ,less", "MEMO,cat", "README,more"}),
         {Decided(Problem::kShadowedHead, 3, "README", 1, "READ")}},
    Case{"DuplicateHead", Lines({"MEMO,cat", "README,less", "MEMO,more"}),
         {Decided(Problem::kDuplicateHead, 3, "MEMO", 1)}},
    Case{"HeadsThatNeverFitShadowNothing",
         Lines({"read,x", "README,less", "READ ,x"}),
         {At(Problem::kLowerCaseHead, 1, "read"), Counted(Problem::kBlankLastHead, 3, 1, "READ ")}},

    // Commands too long for any name.
    Case{"CommandLengthAtTheLimit",
         Lines({"MEMO," + std::string(100, 'c'), "TEXT ," + std::string(100, 'c'),
                "A," + std::string(103, 'c'), "!OTHER!," + std::string(103, 'c')}),
         {Counted(Problem::kBlankLastHead, 2, 1, "TEXT ")}},
    Case{"CommandOneBytePastTheLimit",
         Lines({"MEMO," + std::string(101, 'c'), "!OTHER!," + std::string(104, 'c')}),
         {{.problem = Problem::kCommandTooLong, .line = 1, .head = "MEMO", .count = 101},
          {.problem = Problem::kCommandTooLong, .line = 2, .head = "!OTHER!",
           .count = 104}}},

    // The program cannot, or finds nothing to, read.
    Case{"LineTooLongForTheProgram", Lines({"MEMO,cat", "' x", kLongLine, "memo,x"}),
         {At(Problem::kLineTooLong, 3)}},
    Case{"NoEntry", Lines({"' only a comment", "no comma"}), {At(Problem::kNoEntry, 0)}},
    Case{"EmptyFile", "", {At(Problem::kNoEntry, 0)}},
    Case{"ManyFindingsEndTheCheck",
         [] {
           // No line has a comma, yet no kNoEntry is expected: the check stops before the end of
           // the file, where it could tell.
           std::string bad;
           for (int i = 0; i < 150; ++i) bad += "\xFF no entry\r\n";
           return bad;
         }(),
         [] {
           std::vector<Finding> want;
           for (int i = 1; i <= 100; ++i) {
             want.push_back({.problem = Problem::kNotCp932, .line = i, .count = 1, .byte = 0xFF});
           }
           // The notice comes on top of the 100 findings, as element 101, with the line of the
           // first finding that had no room.
           want.push_back(At(Problem::kTooManyFindings, 101));
           return want;
         }()},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, FindProblemsTest,
    ::testing::ValuesIn(kFindProblemsTestCases),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.label; });

// A host of a few files: these are executable, and PATH is /bin, /usr/bin
// and the working directory (its empty entry).
CommandSearch FakeHost() {
  // Static, so that the lambda needs no capture and the set still exists after this function has
  // returned.
  static const std::set<std::string> executables = {
      "/bin/less", "/usr/bin/cat", "./run.sh", "tools/run", "/opt/ed", "./make"};
  // A word without a slash is tried in each directory in turn: cat misses as /bin/cat and is found
  // as /usr/bin/cat, and make is found as ./make through the empty last entry.
  return {.path = "/bin:/usr/bin:",
          .executable = [](const std::string& p) { return executables.contains(p); },
          .to_host = [](std::string_view cp932) { return test::Readable(cp932); }};
}

TEST(CommandFound, BuiltInsPathsAndThePathSearch) {
  const CommandSearch host = FakeHost();
  // The words up to "if" have no file in the fake host, so they pass as the shell's own words.
  // less, cat and make need the PATH search; the three with a slash are looked up as they stand.
  for (const char* word : {"cd", "echo", "printf", "test", "[", "true", "false", ":", "type",
                           "command", "exec", "if", "less", "cat", "make", "./run.sh",
                           "tools/run", "/opt/ed"}) {
    EXPECT_TRUE(CommandFound(word, host)) << word;
  }
  // The word as written: no case folding, no search for a path.
  for (const char* word : {"TYPE", "Cat", "LESS", "vi", "/bin/cat", "ed", "./ed", "bin/less"}) {
    EXPECT_FALSE(CommandFound(word, host)) << word;
  }
}

TEST(CommandWord, TheFirstWordWhenTheShellAloneCannotChangeIt) {
  // No word is given where the shell would expand or parse first: quotes, a variable, an
  // assignment, a tilde, a subshell. A line feed ends the word as ";" does; a command can hold
  // one, because a line that ends in LF alone runs on to the next CR.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"less -R", "less"},    {"  \tcat", "cat"},     {"ls;echo", "ls"},
      {"grep x|less", "grep"}, {"[ -f x ] && cat", "["}, {"./run.sh", "./run.sh"},
      {"", std::nullopt},      {"   ", std::nullopt},    {"\"my tool\" x", std::nullopt},
      {"$EDITOR", std::nullopt}, {"LANG=C ls", std::nullopt}, {"~/bin/x", std::nullopt},
      {"(cd x)", std::nullopt},    {"cat\nREADME,less", "cat"}};
  for (const auto& [command, word] : cases) EXPECT_EQ(CommandWord(command), word) << command;
}

TEST(FindProblemsWithCommands, EachEntryThatCanBeChosenIsLookedFor) {
  // The host keeps a pointer to this search, so the search must outlive its use.
  const CommandSearch search = FakeHost();
  // A host whose shell is not a Unix one: MS-DOS words are looked for too.
  const CheckHost host{.commands = &search};
  std::string bytes = Lines({"MEMO,TYPE", "LIST,type", "VIEW,less -R", "RUN,./run.sh",
                             "OPT,/opt/none x", "LONG,nosuch x", "SH,\"quoted\" x",
                             "CD,cd /tmp && ls", "BYTE,\xFF x", "memo,TYPE", "TEXT,",
                             "!OTHER!,EDIT", "AFTER,TYPE"});
  auto missing = [](int line, std::string head, std::string word) {
    return Finding{.problem = Problem::kCommandNotFound,
                   .line = line,
                   .head = std::move(head),
                   .word = std::move(word)};
  };
  std::vector<Finding> want = {
      missing(1, "MEMO", "TYPE"), missing(5, "OPT", "/opt/none"), missing(6, "LONG", "nosuch"),
      {.problem = Problem::kNotCp932, .line = 9, .count = 6, .byte = 0xFF},
      At(Problem::kLowerCaseHead, 10, "memo"), At(Problem::kEmptyCommand, 11, "TEXT"),
      missing(12, "!OTHER!", "EDIT"), Decided(Problem::kAfterCatchAll, 13, "AFTER", 12)};
  EXPECT_EQ(FindProblems(bytes, host), want);
  EXPECT_TRUE(HasFindings(Lines({"MEMO,TYPE"}), host));
  // Without a host no command is looked for, so the same bytes give no finding.
  EXPECT_FALSE(HasFindings(Lines({"MEMO,TYPE"})));
  EXPECT_FALSE(HasFindings(Lines({"MEMO,cat", "VIEW,less"}), host));
}

// The habits of MS-DOS, as a Unix host's shell meets them; on a host whose
// shell is cmd.exe they are what it takes, and only a command that runs the
// name is a finding there.
TEST(FindProblemsOnAUnixHost, DosCommandsSwitchesAndPathsAndTheNameRunAsCode) {
  const CommandSearch search = FakeHost();
  const CheckHost unix_host{
      .commands = &search,
      .unix_shell = true,
      .dos_place = [](std::string_view dos_path) {
        if (dos_path.starts_with("A:")) {
          return DosPlace{.host_path = "/home/me/.config/zukira/BIN/MIEL.EXE"};
        }
        // No host path, just the letter of the unmapped drive, which the finding for VZ.COM
        // carries in byte.
        return DosPlace{.unmapped_drive = 'B'};
      }};
  const std::string bytes =
      Lines({"MEMO,type", "DOC,TYPE", "C,XCOPY /S", "BAT,A:\\BIN\\MIEL.EXE", "B,B:\\VZ.COM",
             "FIND,find \"TODO\"", "S,sort /R", "V,less -R", "L,sort -r", "RUN,eval", "E,edlin",
             "!OTHER!,cat"});
  auto dos = [](Problem problem, int line, std::string head, std::string word,
                std::string example, std::string switches = {}) {
    // The calls below pass one switch at most. The count is taken before the return, which moves
    // the string away.
    std::size_t count = switches.empty() ? 0 : 1;
    return Finding{.problem = problem,
                   .line = line,
                   .head = std::move(head),
                   .count = count,
                   .word = std::move(word),
                   .switches = std::move(switches),
                   .example = std::move(example)};
  };
  const std::vector<Finding> want = {
      dos(Problem::kTypeBuiltin, 1, "MEMO", "type", "MEMO,cat"),
      dos(Problem::kDosCommand, 2, "DOC", "TYPE", "DOC,cat"),
      dos(Problem::kDosCommand, 3, "C", "XCOPY", "C,cp -r", "/S"),
      {.problem = Problem::kDosPath, .line = 4, .head = "BAT", .word = "A:\\BIN\\MIEL.EXE",
       .place = "/home/me/.config/zukira/BIN/MIEL.EXE"},
      {.problem = Problem::kDosPath, .line = 5, .head = "B", .byte = 'B', .word = "B:\\VZ.COM"},
      dos(Problem::kDosArgument, 6, "FIND", "find", "FIND,grep \"TODO\""),
      dos(Problem::kDosSwitch, 7, "S", "sort", "S,sort", "/R"),
      {.problem = Problem::kCommandNotFound, .line = 9, .head = "L", .word = "sort"},
      {.problem = Problem::kRunsTheName, .line = 10, .head = "RUN", .word = "eval"},
      dos(Problem::kDosCommand, 11, "E", "edlin", "E,ed"),
  };
  EXPECT_EQ(FindProblems(bytes, unix_host), want);

  // With neither a command search nor a Unix shell, the ten findings above shrink to the one for
  // eval.
  const CheckHost cmd_host{};
  EXPECT_EQ(FindProblems(bytes, cmd_host),
            (std::vector<Finding>{
                {.problem = Problem::kRunsTheName, .line = 10, .head = "RUN", .word = "eval"}}));
}

// A host that finds its commands itself (Windows): its first word and its
// search decide, not the shell's.
TEST(FindProblemsWithCommands, AHostThatFindsItsCommandsItself) {
  // cd is left out on purpose: the shell's search would pass it as a built-in, so its finding
  // shows that the host's own search decides.
  const std::set<std::string> found = {"type", "C:\\tools\\view.exe"};
  const CommandSearch search{
      .first_word = [](std::string_view command) -> std::optional<std::string> {
        // Without a blank, find gives npos and substr takes the whole command. An empty command,
        // or one that begins with a blank, gives an empty word, returned as none.
        std::string_view word = command.substr(0, command.find(' '));
        if (word.empty()) return std::nullopt;
        return std::string(word);
      },
      .finds = [&found](std::string_view word) { return found.contains(std::string(word)); }};
  std::string bytes = Lines({"MEMO,type", "VIEW,C:\\tools\\view.exe /x", "EDIT,EDIT",
                             "CD,cd /tmp && ls"});
  std::vector<Finding> want = {
      {.problem = Problem::kCommandNotFound, .line = 3, .head = "EDIT", .word = "EDIT"},
      {.problem = Problem::kCommandNotFound, .line = 4, .head = "CD", .word = "cd"}};
  EXPECT_EQ(FindProblems(bytes, CheckHost{.commands = &search}), want);
}

TEST(EndsInTrailByte5C, OnlyASecondByteOfADoubleByteCharacter) {
  // In CP932 ソ is 83 5C and 表 is 95 5C, so a name can end in the byte of a backslash that is no
  // separator. The last two bytes alone cannot decide: 95 95 5C ends in 95 5C as 表 does, but there
  // 95 95 is one character and the 5C stands alone, so the text must be read from its start. A
  // lone 95 has no second byte.
  const std::pair<std::string, bool> cases[] = {
      {Cp(u8"/TMP/PC98/ソフト表"), true},
      {Cp(u8"C:\\ソ"), true},
      {Cp(u8"A:\\十"), true},
      {Cp(u8"/TMP/能"), true},
      {Cp(u8"/TMP/ソフト表\\"), false},  // the separator after it
      {Cp(u8"/TMP/ｿ\\"), false},           // a half-width katakana is one byte
      {"/TMP/\x95\x95\\", false},         // the pair before it is the character
      {"A:\\", false},
      {Cp(u8"/TMP/メモ/"), false},
      {"\x95", false},
      {"", false}};
  for (const auto& [dir, want] : cases) {
    EXPECT_EQ(EndsInTrailByte5C(dir), want) << test::Hex(dir);
  }
}

}  // namespace
}  // namespace zukira::wrapper
