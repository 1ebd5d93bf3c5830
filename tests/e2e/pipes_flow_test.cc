// The command line through pipes: which start is refused, when the help
// screen comes, what the file name becomes, and how a run ends when its
// standard input runs dry or its command tail is hostile.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::CatchAllChosen;
using test::Cp;
using test::HelpScreen;
using test::LaunchLine;
using test::LaunchPrefix;
using test::MissingNameRefusal;
using test::Readable;
using test::RefusalHitAnyLine;
using test::StartRefusal;
using test::StopReportHead;
using test::TrapLine;

// The whole output of a dispatch through a table whose one entry is the
// catch-all with the command cat, found in the directory cfg_dir.
std::string CatchAllDispatch(const std::string& cfg_dir, const std::string& target) {
  // The target goes in byte for byte, trailing blanks included, so a caller passes "MEMO.TXT "
  // when a blank stood before the switch.
  return CatchAllChosen(cfg_dir) + LaunchLine("cat " + target);
}

// One run: the temporary directory is HOME and the working directory; its
// subdirectory cfg holds a table with the catch-all, named by ZUKIRA.
class Scene {
 public:
  // The catch-all is the table's one entry, so a test can use a name of its own choice without
  // adding an entry for it.
  Scene() { dir_.Write("cfg/ZUKIRA.CFG", "!OTHER!,cat\r\n"); }

  std::string cfg_dir() const { return dir_ / "cfg"; }
  const TempDir& dir() const { return dir_; }

  // Returns the options by value, so that a test can change them before the run, as PipesDryInput
  // does with the standard input.
  Options Make(std::vector<std::string> args) const {
    Options options = OptionsIn(dir_, std::move(args), {{"ZUKIRA", cfg_dir()}});
    options.stdin_bytes = "k";
    options.timeout_ms = 10000;
    return options;
  }

  Result Run(std::vector<std::string> args) const { return RunPiped(Make(std::move(args))); }

  // Looks in the working directory, not in cfg. An empty result means that no script was written,
  // which the refusal and help tests rely on.
  std::optional<std::string> Script() const { return ReadFile(dir_ / "ZUKIRAEX.BAT"); }

 private:
  // Each Scene has a directory of its own, so a script left by one run cannot be taken for the
  // result of another.
  TempDir dir_;
};

// Shared by the start refusal, missing name and help suites. Each suite expects one fixed text, so
// a case carries arguments only and its table decides what they must lead to.
struct RefusalCase {
  const char* label;
  std::vector<std::string> args;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class PipesStartRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PipesStartRefusal, PrintsTheRefusalAndLeavesNoScript) {
  Scene scene;
  Result result = scene.Run(GetParam().args);
  ExpectCleanEnd(result);
  // The whole output is compared, so a single byte after the refusal fails the test too.
  EXPECT_EQ(result.out, BannerLine() + StartRefusal()) << Readable(result.out);
  EXPECT_FALSE(scene.Script().has_value());
}

// None of these command tails holds /BAT in half-width characters. The arguments are joined by one
// blank, so "/B" and "AT" become "/B AT", which is no switch, and a help switch without /BAT is
// refused as well.
const RefusalCase kPipesStartRefusalCases[] = {
    RefusalCase{"Empty", {}},
    RefusalCase{"OneBlank", {" "}},
    RefusalCase{"OnlyBlanks", {"   ", " "}},
    RefusalCase{"FullWidthBlanks", {Utf8(u8"　 　")}},
    RefusalCase{"QuestionSwitchAlone", {"/?"}},
    RefusalCase{"HelpSwitchAlone", {"/H"}},
    RefusalCase{"HelpSwitchLowerCase", {"/h"}},
    RefusalCase{"NameWithoutSwitch", {"MEMO.TXT"}},
    RefusalCase{"SwitchCutShort", {"MEMO.TXT", "/BA"}},
    RefusalCase{"SwitchSplitByBlank", {"MEMO.TXT", "/B", "AT"}},
    RefusalCase{"SwitchInFullWidthLetters", {Utf8(u8"MEMO.TXT ／ＢＡＴ")}},
};

INSTANTIATE_TEST_SUITE_P(
    Tails, PipesStartRefusal,
    ::testing::ValuesIn(kPipesStartRefusalCases),
    ByLabel());

class PipesMissingName : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PipesMissingName, PrintsTheUsageAndLeavesNoScript) {
  Scene scene;
  Result result = scene.Run(GetParam().args);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, BannerLine() + MissingNameRefusal()) << Readable(result.out);
  EXPECT_FALSE(scene.Script().has_value());
}

// Here /BAT is present, but nothing except blanks of either width stands before its first
// occurrence. "/BATMAN.TXT /BAT" already matches at its first byte, which leaves an empty name.
// The /H behind the switch is not seen, so the usage comes and not the help.
const RefusalCase kPipesMissingNameCases[] = {
    RefusalCase{"SwitchAlone", {"/BAT"}},
    RefusalCase{"SwitchLowerCase", {"/bat"}},
    RefusalCase{"EmptyArgumentFirst", {"", "/BAT"}},
    RefusalCase{"HalfWidthBlanksFirst", {"   /BAT"}},
    RefusalCase{"FullWidthBlankFirst", {Utf8(u8"　/BAT")}},
    RefusalCase{"BothBlanksFirst", {Utf8(u8" 　  　/BAT")}},
    RefusalCase{"NameBeginsWithSwitch", {"/BATMAN.TXT", "/BAT"}},
    RefusalCase{"HelpAfterSwitch", {"/BAT", "/H"}},
};

INSTANTIATE_TEST_SUITE_P(
    Tails, PipesMissingName,
    ::testing::ValuesIn(kPipesMissingNameCases),
    ByLabel());

class PipesHelp : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PipesHelp, ShowsTheFourteenLinesAndNothingElse) {
  Scene scene;
  Result result = scene.Run(GetParam().args);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, BannerLine() + HelpScreen()) << Readable(result.out);
  EXPECT_FALSE(scene.Script().has_value());
}

// A help switch counts anywhere before the first /BAT, even within a name: "FOO/HBAR.TXT /BAT"
// holds /H right after FOO. Compare HelpAfterSwitch in the missing name cases, where it comes too
// late.
const RefusalCase kPipesHelpCases[] = {
    RefusalCase{"HelpSwitch", {"/H", "/BAT"}},
    RefusalCase{"QuestionSwitch", {"/?", "/BAT"}},
    RefusalCase{"LowerCase", {"/h", "/bat"}},
    RefusalCase{"BothSwitches", {"/?", "/H", "/BAT"}},
    RefusalCase{"HelpInsideTheName", {"FOO/HBAR.TXT", "/BAT"}},
    RefusalCase{"QuestionAfterTheName", {"MEMO.TXT/?", "/BAT"}},
    RefusalCase{"HelpBeforeSwitchWithLetters", {"/H", "/BATCH"}},
};

INSTANTIATE_TEST_SUITE_P(
    Tails, PipesHelp,
    ::testing::ValuesIn(kPipesHelpCases),
    ByLabel());

TEST(PipesHelpAlone, NeedsNoConfigurationAnywhere) {
  TempDir dir;
  // ZUKIRA names a directory that is never created. The output must still be the help alone, so
  // the help has to be decided before a missing configuration can be reported. Scene is not used
  // because it would create a table.
  Options options = OptionsIn(dir, {"MEMO.TXT", "/H", "/BAT"}, {{"ZUKIRA", dir / "nowhere"}});
  options.stdin_bytes = "k";
  Result result = RunPiped(options);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, BannerLine() + HelpScreen()) << Readable(result.out);
}

struct TargetCase {
  const char* label;
  std::vector<std::string> args;
  // Blanks between the name and the switch belong to the target; the switch and all that follows
  // it do not.
  std::string target;  // CP932
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

class PipesFileName : public ::testing::TestWithParam<TargetCase> {};

TEST_P(PipesFileName, ReachesTheLaunchLineAndTheScript) {
  Scene scene;
  Result result = scene.Run(GetParam().args);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, CatchAllDispatch(scene.cfg_dir(), GetParam().target))
      << Readable(result.out);
  // The script holds the bare command line with CR LF and no banner. A missing script fails here
  // too, since an empty optional never equals a string.
  EXPECT_EQ(scene.Script(), "cat " + GetParam().target + "\r\n");
}

// The tail loses its leading blanks, is cut at the first /BAT and is put in upper case, full-width
// letters included. So "A/BATB /BAT" gives "A", and "MEMO.TXT   /BAT" keeps its three blanks. A
// tab is not a blank here and stays in front.
const TargetCase kPipesFileNameCases[] = {
    TargetCase{"TwoArguments", {"MEMO.TXT", "/BAT"}, "MEMO.TXT "},
    TargetCase{"OneArgument", {"MEMO.TXT /BAT"}, "MEMO.TXT "},
    TargetCase{"LowerCase", {"memo.txt", "/bat"}, "MEMO.TXT "},
    TargetCase{"SeveralBlanksKept", {"MEMO.TXT   /BAT"}, "MEMO.TXT   "},
    TargetCase{"NoBlankBeforeSwitch", {"MEMO.TXT/BAT"}, "MEMO.TXT"},
    TargetCase{"LeadingBlanksDropped", {" ", "MEMO.TXT", "/BAT"}, "MEMO.TXT "},
    TargetCase{"SwitchWithMoreLetters", {"MEMO.TXT", "/BATCH"}, "MEMO.TXT "},
    TargetCase{"HelpAfterSwitchDropped", {"MEMO.TXT", "/BAT", "/H"}, "MEMO.TXT "},
    TargetCase{"QuestionAfterSwitchDropped", {"MEMO.TXT", "/bat", "/?"}, "MEMO.TXT "},
    TargetCase{"FirstSwitchDecides", {"A/BATB", "/BAT"}, "A"},
    TargetCase{"LeadingTabKept", {"\tMEMO.TXT", "/BAT"}, "\tMEMO.TXT "},
    TargetCase{"FullWidthBlankInsideKept",
               {Utf8(u8"　MEMO.TXT　"), "/BAT"},
               Cp(u8"MEMO.TXT　 ")},
    TargetCase{"KatakanaUnchanged", {Utf8(u8"ビデオ.txt"), "/bat"}, Cp(u8"ビデオ.TXT ")},
    // 歛 is 0x9F 0x61, the last lead byte of its range and a second byte
    // that is an a.
    TargetCase{"KanjiOfTheLastLeadByteUnchanged", {Utf8(u8"歛.txt"), "/bat"}, "\x9F\x61.TXT "},
    TargetCase{"FullWidthLettersUpperCased",
               {Utf8(u8"ａｂｃ.txt"), "/bat"},
               Cp(u8"ＡＢＣ.TXT ")},
    TargetCase{"HalfWidthKatakanaUnchanged", {Utf8(u8"ﾒﾓ.txt"), "/BAT"}, Cp(u8"ﾒﾓ.TXT ")},
};

INSTANTIATE_TEST_SUITE_P(
    Tails, PipesFileName,
    ::testing::ValuesIn(kPipesFileNameCases),
    ByLabel());

TEST(PipesFileNameQuoting, OneArgumentAndTwoArgumentsGiveTheSameRun) {
  Scene split;
  Scene joined;
  Result a = split.Run({"MEMO.TXT", "/BAT"});
  Result b = joined.Run({"MEMO.TXT /BAT"});
  ExpectCleanEnd(a);
  ExpectCleanEnd(b);
  // The directories differ by name only; the rest of the two runs is equal.
  EXPECT_EQ(a.out, CatchAllDispatch(split.cfg_dir(), "MEMO.TXT "));
  // Each output names its own configuration directory, so a.out and b.out cannot be compared with
  // each other directly.
  EXPECT_EQ(b.out, CatchAllDispatch(joined.cfg_dir(), "MEMO.TXT "));
  // Two empty optionals compare equal, so without this check the next line would pass even if
  // neither run had written a script.
  ASSERT_TRUE(split.Script().has_value());
  EXPECT_EQ(split.Script(), joined.Script());
}

struct DryInputCase {
  const char* label;
  std::vector<std::string> args;
  bool stdin_null;
};
void PrintTo(const DryInputCase& c, std::ostream* os) { *os << c.label; }

class PipesDryInput : public ::testing::TestWithParam<DryInputCase> {};

// Standard input that is already used up ends the run at its first key wait:
// the output stops after the acknowledgement line.
TEST_P(PipesDryInput, EndsAtTheFirstKeyWait) {
  Scene scene;
  Options options = scene.Make(GetParam().args);
  // Make() has put a "k" here; it must go, or the wait would still find a byte to read.
  options.stdin_bytes.clear();
  options.stdin_null = GetParam().stdin_null;
  Result result = RunPiped(options);
  ExpectCleanEnd(result);
  // The expected text is chosen by the number of arguments alone: none gives the start refusal,
  // one the missing name, more the help. A new case that breaks this pattern needs a field of its
  // own.
  std::string expected = GetParam().args.empty() ? StartRefusal()
                         : GetParam().args.size() == 1 ? MissingNameRefusal()
                                                       : HelpScreen();
  EXPECT_EQ(result.out, BannerLine() + expected) << Readable(result.out);
}

const DryInputCase kPipesDryInputCases[] = {
    DryInputCase{"StartRefusalClosedPipe", {}, false},
    DryInputCase{"StartRefusalDevNull", {}, true},
    DryInputCase{"MissingNameClosedPipe", {"/BAT"}, false},
    DryInputCase{"HelpDevNull", {"/H", "/BAT"}, true},
};

INSTANTIATE_TEST_SUITE_P(
    Waits, PipesDryInput,
    ::testing::ValuesIn(kPipesDryInputCases),
    ByLabel());

// The last part of the output that a defined end leaves: an acknowledgement
// line, the launch line, the no-slot line, or a stop or untrapped-error report.
bool EndsOnDefinedPath(const std::string& out) {
  if (out.rfind(BannerLine(), 0) != 0) return false;
  auto ends_with = [&](const std::string& last) {
    // The size check comes first because the subtraction is unsigned and would wrap around when
    // the output is shorter than the text sought.
    return out.size() >= last.size() && out.compare(out.size() - last.size(), last.size(), last) == 0;
  };
  for (const std::string& last :
       {RefusalHitAnyLine(), std::string("++ HIT ANY ++\r\n"),
        std::string(" HIT ANY\r\n"),
        Cp(u8"その他指定(!OTHER!)もないため、処理を中止します\r\n")}) {
    if (ends_with(last)) return true;
  }
  // The reports end in the location line; only ASCII is matched here.
  std::string tail = out.substr(out.size() > 400 ? out.size() - 400 : 0);
  std::string location = LocationPattern();
  // The two reports differ in their end: the stop report closes with the location itself, while
  // the untrapped one has a further CR LF after it.
  std::regex stopped("\r\n\r\nSTOP\r\n" + location + "$");
  std::regex untrapped("\r\n[^\r\n]+\r\n" + location + "\r\n$");
  if (std::regex_search(tail, stopped) || std::regex_search(tail, untrapped)) return true;
  // A launch line, with nothing but the interpreter's silence after it.
  std::size_t launch = out.rfind("\n" + LaunchPrefix());
  // Only the last launch line counts. A location line after it means that a report followed, and
  // since that report matched neither pattern above, the end is not a defined one.
  return launch != std::string::npos && ends_with("\r\n") &&
         out.find("line=0  module=", launch) == std::string::npos;
}

struct HostileCase {
  const char* label;
  std::vector<std::string> args;
  // Without a value only the kind of ending is checked, not the text.
  std::optional<std::string> exact_out;  // given where the output is fixed
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class PipesHostileTail : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PipesHostileTail, EndsOnADefinedPath) {
  Scene scene;
  Result result = scene.Run(GetParam().args);
  ExpectCleanEnd(result);
  EXPECT_TRUE(EndsOnDefinedPath(result.out)) << Readable(result.out.substr(0, 2000));
  if (GetParam().exact_out) {
    std::string expected = *GetParam().exact_out;
    // The dispatch cases name the scene's own directory, known only here.
    std::size_t slot = expected.find("@CFG@");
    // Only the first mark is replaced, and 5 is the length of "@CFG@", so change both together.
    if (slot != std::string::npos) expected.replace(slot, 5, scene.cfg_dir());
    EXPECT_EQ(result.out, expected) << Readable(result.out.substr(0, 2000));
  }
}

// The parentheses matter: with braces the constructor taking a list of characters would be chosen.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// With 39995 letters and the five bytes of " /BAT" the tail has exactly 40000 bytes. "AB\rCD /BAT"
// ends at the CR, so its switch is lost and the start is refused. A line feed stays in the name
// and is expected as CR LF. In the control bytes only the j changes, to J.
const HostileCase kPipesHostileTailCases[] = {
    HostileCase{"Empty", {}, BannerLine() + StartRefusal()},
    HostileCase{"TenThousandBytesNoSwitch", {Repeat('a', 10000)}, BannerLine() + StartRefusal()},
    HostileCase{"FortyThousandBytesNoSwitch", {Repeat('a', 40000)}, std::nullopt},
    HostileCase{"FortyThousandBytesWithSwitch", {Repeat('A', 39995) + " /BAT"}, std::nullopt},
    HostileCase{"InvalidUtf8", {"\xff\xfe\xc3", "/BAT"},
                CatchAllDispatch("@CFG@", "\xff\xfe\xc3 ")},
    HostileCase{"ControlBytes", {"\x01\x02\x1b[2j\x07\x7f", "/BAT"},
                CatchAllDispatch("@CFG@", "\x01\x02\x1b[2J\x07\x7f ")},
    HostileCase{"CarriageReturnEndsTheTail", {"AB\rCD", "/BAT"}, BannerLine() + StartRefusal()},
    HostileCase{"LineFeedInsideTheName", {"A\nB", "/BAT"},
                CatchAllDispatch("@CFG@", "A\r\nB ")},
    HostileCase{"HalfCharacterAtTheEnd", {"MEMO.TXT\x82"}, BannerLine() + StartRefusal()},
    HostileCase{"HalfCharacterAfterSwitch", {"MEMO.TXT", "/BAT", "\x82"},
                CatchAllDispatch("@CFG@", "MEMO.TXT ")},
    HostileCase{"OnlyHalfCharacter", {"\x82"}, BannerLine() + StartRefusal()},
};

INSTANTIATE_TEST_SUITE_P(
    Tails, PipesHostileTail,
    ::testing::ValuesIn(kPipesHostileTailCases),
    ByLabel());

// A file name of 9,995 bytes makes a launch line far over the interpreter's
// limit: the line is shown, then error 5 stops the run and no script exists.
TEST(PipesHostileTailLong, TenThousandBytesStopWithErrorFive) {
  Scene scene;
  // Together with the blank and /BAT this makes a tail of 10000 bytes.
  std::string name = Repeat('A', 9995);
  Result result = scene.Run({name, "/BAT"});
  ExpectCleanEnd(result);
  std::string head = CatchAllDispatch(scene.cfg_dir(), name + " ");
  // This must be an assertion that ends the test: if the output were shorter than head, the substr
  // below would throw.
  ASSERT_EQ(result.out.substr(0, head.size()), head) << Readable(result.out.substr(0, 600));
  std::string rest = result.out.substr(head.size());
  std::string trap = TrapLine(5) + StopReportHead();
  // Only the beginning is compared, because the location at the end of the report is matched by
  // pattern in EndsOnDefinedPath.
  EXPECT_EQ(rest.substr(0, trap.size()), trap) << Readable(rest);
  EXPECT_TRUE(EndsOnDefinedPath(result.out));
  EXPECT_FALSE(scene.Script().has_value());
}

}  // namespace
}  // namespace zukira::e2e
