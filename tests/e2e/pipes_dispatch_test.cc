// The dispatch through pipes: the chosen command line on the console, the
// launch script ZUKIRAEX.BAT in the working directory, the interpreter named
// by COMSPEC, and the script an earlier run left when a run ends early.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::CatchAllLine;
using test::Cp;
using test::DirectoryReport;
using test::FoundLine;
using test::JudgingLine;
using test::LaunchLine;
using test::Lines;
using test::Readable;
using test::TableHeading;

// One run: the temporary directory is HOME and the working directory, and
// its subdirectory cfg, named by ZUKIRA, holds the table.
class Scene {
 public:
  std::string cfg_dir() const { return dir_ / "cfg"; }
  const TempDir& dir() const { return dir_; }
  void Table(std::string_view bytes) const { dir_.Write("cfg/ZUKIRA.CFG", bytes); }

  Result Run(std::vector<std::string> args, const Env& extra = {}) const {
    Env variables = {{"ZUKIRA", cfg_dir()}};
    for (const auto& [name, value] : extra) variables[name] = value;
    Options options = OptionsIn(dir_, std::move(args), variables);
    options.stdin_bytes = "k";
    options.timeout_ms = 10000;
    return RunPiped(options);
  }

  std::optional<std::string> Script() const { return ReadFile(dir_ / "ZUKIRAEX.BAT"); }

  // The names in the working directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Everything the run printed before the launch line's successor, for a
  // table echoed as the given lines.
  std::string Before(std::initializer_list<std::string> echoes) const {
    std::string out = BannerLine() + DirectoryReport(cfg_dir()) + TableHeading();
    for (const std::string& echo : echoes) out += " " + echo + "\r\n";
    return out + "\r\n" + JudgingLine();
  }

 private:
  TempDir dir_;
};

struct ExampleCase {
  const char* label;
  std::string name;
  std::string judged;  // the report line, with its line end
  std::string launch;
};
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.label; }

class PipesDispatchExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(PipesDispatchExample, ChoosesFromTheShippedTable) {
  TempDir dir;
  Options options = OptionsIn(dir, {GetParam().name, "/BAT"}, {{"ZUKIRA", ZUKIRA_EXAMPLES}});
  options.stdin_bytes = "k";
  Result result = RunPiped(options);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, BannerLine() + DirectoryReport(ZUKIRA_EXAMPLES) + TableHeading() +
                            Lines({" README,less", " MEMO,cat", " MAKEFILE,less", " !OTHER!,file"}) +
                            "\r\n" + JudgingLine() + GetParam().judged +
                            LaunchLine(GetParam().launch))
      << Readable(result.out);
  EXPECT_EQ(ReadFile(dir / "ZUKIRAEX.BAT"), GetParam().launch + "\r\n");
}

const ExampleCase kPipesDispatchExampleCases[] = {
    ExampleCase{"Memo", "MEMO.TXT", FoundLine("MEMO"), "cat MEMO.TXT "},
    ExampleCase{"Readme", "readme.md", FoundLine("README"), "less README.MD "},
    ExampleCase{"Makefile", "Makefile", FoundLine("MAKEFILE"), "less MAKEFILE "},
    ExampleCase{"Other", "photo.jpg", CatchAllLine(), "file PHOTO.JPG "},
};

INSTANTIATE_TEST_SUITE_P(
    Names, PipesDispatchExample,
    ::testing::ValuesIn(kPipesDispatchExampleCases),
    ByLabel());

struct LaunchCase {
  const char* label;
  std::string table;
  std::vector<std::string> args;
  std::string echo;    // the entry line as echoed, without its leading blank
  std::string judged;  // report line with its line end
  std::string launch;  // CP932
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.label; }

class PipesDispatchLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(PipesDispatchLaunch, ShowsTheLineAndWritesItAsTheScript) {
  Scene scene;
  scene.Table(GetParam().table);
  Result result = scene.Run(GetParam().args);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, scene.Before({GetParam().echo}) + GetParam().judged + LaunchLine(GetParam().launch))
      << Readable(result.out);
  EXPECT_EQ(scene.Script(), GetParam().launch + "\r\n");
  EXPECT_EQ(scene.Names(), (std::vector<std::string>{"ZUKIRAEX.BAT", "cfg"}));
}

const LaunchCase kPipesDispatchLaunchCases[] = {
    LaunchCase{"BlankBeforeSwitch", "A,CMDA\r\n", {"ABC", "/BAT"}, "A,CMDA", FoundLine("A"), "CMDA ABC "},
    LaunchCase{"NoBlankBeforeSwitch", "A,CMDA\r\n", {"ABC/BAT"}, "A,CMDA", FoundLine("A"), "CMDA ABC"},
    LaunchCase{"EmptyCommand", "MEMO,\r\n", {"MEMO.TXT", "/BAT"}, "MEMO,", FoundLine("MEMO"), " MEMO.TXT "},
    LaunchCase{"DoubleByteTexts", Cp(u8"メモ,エディタ -r\r\n"), {Utf8(u8"メモ帳.txt"), "/BAT"},
               Cp(u8"メモ,エディタ -r"), FoundLine(Cp(u8"メモ")), Cp(u8"エディタ -r メモ帳.TXT ")},
    LaunchCase{"LongestLaunchLine", "!OTHER!," + std::string(96, 'c') + "\r\n", {"MEMO.TXT", "/BAT"},
               "!OTHER!," + std::string(96, 'c'), CatchAllLine(), std::string(96, 'c') + " MEMO.TXT "},
    // Blanks after the name are kept and compared: a head may end in one.
    LaunchCase{"HeadWithItsTrailingBlank", "MEMO.TXT ,cat\r\n", {"memo.txt", "/BAT"},
               "MEMO.TXT ,cat", FoundLine("MEMO.TXT "), "cat MEMO.TXT "},
    LaunchCase{"BlanksBeforeTheNameGoBlanksAfterStay", "MEMO.TXT ,cat\r\n", {"   memo.txt   ", "/BAT"},
               "MEMO.TXT ,cat", FoundLine("MEMO.TXT "), "cat MEMO.TXT    "},
    LaunchCase{"BuiltInInterpreterByDefault", "!OTHER!,cat\r\n", {"X", "/BAT"}, "!OTHER!,cat",
               CatchAllLine(), "cat X "},
};

INSTANTIATE_TEST_SUITE_P(
    Launches, PipesDispatchLaunch,
    ::testing::ValuesIn(kPipesDispatchLaunchCases),
    ByLabel());

// A launch line one byte over the limit is shown, then error 5 stops the run
// before any interpreter starts.
TEST(PipesDispatchLimit, LaunchLineOfOneHundredSevenBytesStopsWithFive) {
  Scene scene;
  std::string command(97, 'c');
  scene.Table("!OTHER!," + command + "\r\n");
  Result result = scene.Run({"MEMO.TXT", "/BAT"});
  std::string launch = command + " MEMO.TXT ";
  ASSERT_EQ(launch.size(), 107u);
  ExpectStop(result, scene.Before({"!OTHER!," + command}) + CatchAllLine() + LaunchLine(launch), 5);
  EXPECT_FALSE(scene.Script().has_value());
  EXPECT_EQ(scene.Names(), std::vector<std::string>{"cfg"});
}

// "zukira ... | true": the reader of standard output is gone before the
// first line, and SIGPIPE is at its default as a shell leaves it. Every print
// fails quietly; the run goes on to the end and writes the script.
TEST(PipesDispatchUnreadOutput, ReaderGoneStillWritesTheScript) {
  Scene scene;
  scene.Table("!OTHER!,type\r\n");
  Options options = OptionsIn(scene.dir(), {"MEMO.TXT", "/BAT"}, {{"ZUKIRA", scene.cfg_dir()}});
  options.stdin_bytes = "k";
  options.stdout_unread = true;
  Result result = RunPiped(options);
  EXPECT_TRUE(result.exited) << "ended by a signal";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(scene.Script(), "type MEMO.TXT \r\n");
}

struct ComspecCase {
  const char* label;
  // Prepares the directory and returns the COMSPEC value.
  std::function<std::string(const TempDir&)> setup;
};
void PrintTo(const ComspecCase& c, std::ostream* os) { *os << c.label; }

class PipesDispatchRefusedInterpreter : public ::testing::TestWithParam<ComspecCase> {};

TEST_P(PipesDispatchRefusedInterpreter, StopsWithFiveAfterTheLaunchLine) {
  Scene scene;
  scene.Table("MEMO,cat\r\n");
  std::string comspec = GetParam().setup(scene.dir());
  Result result = scene.Run({"MEMO.TXT", "/BAT"}, {{"COMSPEC", comspec}});
  ExpectStop(result, scene.Before({"MEMO,cat"}) + FoundLine("MEMO") + LaunchLine("cat MEMO.TXT "), 5);
  EXPECT_FALSE(scene.Script().has_value());
  // Nothing ran the file through a host shell either.
  EXPECT_FALSE(ReadFile(scene.dir() / "marker").has_value());
}

std::string Executable(const TempDir& dir, const std::string& name, const std::string& text,
                       mode_t mode) {
  std::string path = dir.Write(name, text);
  chmod(path.c_str(), mode);
  return path;
}

const ComspecCase kPipesDispatchRefusedInterpreterCases[] = {
    ComspecCase{"MissingFile", [](const TempDir& d) { return d / "bin/NOPE.EXE"; }},
    ComspecCase{"EmptyValue", [](const TempDir&) { return std::string(); }},
    ComspecCase{"Directory", [](const TempDir& d) { return d.Mkdir("bin"); }},
    ComspecCase{"NotExecutable",
                [](const TempDir& d) {
                  return Executable(d, "bin/plain.sh", "#!/bin/sh\ntouch marker\n", 0644);
                }},
    ComspecCase{"NoInterpreterLine",
                [](const TempDir& d) {
                  return Executable(d, "bin/bare", "touch marker\n", 0755);
                }},
};

INSTANTIATE_TEST_SUITE_P(
    Comspec, PipesDispatchRefusedInterpreter,
    ::testing::ValuesIn(kPipesDispatchRefusedInterpreterCases),
    ByLabel());

class PipesDispatchBuiltInName : public ::testing::TestWithParam<ComspecCase> {};

TEST_P(PipesDispatchBuiltInName, WritesTheScriptWithoutAHostFile) {
  Scene scene;
  scene.Table("MEMO,cat\r\n");
  Result result = scene.Run({"MEMO.TXT", "/BAT"}, {{"COMSPEC", GetParam().setup(scene.dir())}});
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, scene.Before({"MEMO,cat"}) + FoundLine("MEMO") + LaunchLine("cat MEMO.TXT "))
      << Readable(result.out);
  EXPECT_EQ(scene.Script(), "cat MEMO.TXT \r\n");
}

const ComspecCase kPipesDispatchBuiltInNameCases[] = {
    ComspecCase{"RootOfCurrentDrive", [](const TempDir&) { return std::string("\\COMMAND.COM"); }},
    ComspecCase{"WithDrive", [](const TempDir&) { return std::string("C:\\COMMAND.COM"); }},
    ComspecCase{"LowerCaseForwardSlash",
                [](const TempDir&) { return std::string("c:/command.com"); }},
    ComspecCase{"HostRootPath", [](const TempDir&) { return std::string("/COMMAND.COM"); }},
};

INSTANTIATE_TEST_SUITE_P(
    Comspec, PipesDispatchBuiltInName,
    ::testing::ValuesIn(kPipesDispatchBuiltInNameCases),
    ByLabel());

// A host program named by COMSPEC gets "/C" and the interpreter command as
// its two arguments, runs in the working directory with the program's
// environment, and its exit status does not reach the program's.
TEST(PipesDispatchHostInterpreter, GetsTheCommandAsOneArgument) {
  Scene scene;
  scene.Table("MEMO,cat\r\n");
  std::string shell = Executable(scene.dir(), "bin/record.sh",
                                 "#!/bin/sh\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;\n"
                                 "  pwd -P; printf '%s\\n' \"$ZUKIRA\"; } > \"$RECORD\"\n"
                                 "exit 3\n",
                                 0755);
  std::string record = scene.dir() / "bin/record.txt";
  Result result = scene.Run({"MEMO.TXT", "/BAT"}, {{"COMSPEC", shell}, {"RECORD", record}});
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, scene.Before({"MEMO,cat"}) + FoundLine("MEMO") + LaunchLine("cat MEMO.TXT "))
      << Readable(result.out);
  std::string cwd = std::filesystem::canonical(scene.dir().path()).string();
  EXPECT_EQ(ReadFile(record),
            "2\n[/C]\n[ECHO cat MEMO.TXT >ZUKIRAEX.BAT]\n" + cwd + "\n" + scene.cfg_dir() + "\n");
  EXPECT_FALSE(scene.Script().has_value());
}

TEST(PipesDispatchHostInterpreter, NoBlankBeforeTheRedirectionWithoutOne) {
  Scene scene;
  scene.Table("A,CMDA\r\n");
  std::string shell = Executable(scene.dir(), "bin/record.sh",
                                 "#!/bin/sh\nprintf '%s|' \"$@\" > \"$RECORD\"\n", 0755);
  std::string record = scene.dir() / "bin/record.txt";
  Result result = scene.Run({"ABC/BAT"}, {{"COMSPEC", shell}, {"RECORD", record}});
  ExpectCleanEnd(result);
  EXPECT_EQ(ReadFile(record), "/C|ECHO CMDA ABC>ZUKIRAEX.BAT|");
}

// Runs that end before the launch step: each must leave the script of an
// earlier run exactly as it was, and create nothing beside it.
struct EarlyEndCase {
  const char* label;
  std::vector<std::string> args;
  std::string table;  // empty: no ZUKIRA.CFG
  std::function<Env(const TempDir&)> env;
};
void PrintTo(const EarlyEndCase& c, std::ostream* os) { *os << c.label; }

class PipesDispatchEarlierScript : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(PipesDispatchEarlierScript, IsLeftUntouched) {
  Scene scene;
  scene.dir().Mkdir("cfg");
  if (!GetParam().table.empty()) scene.Table(GetParam().table);
  std::string earlier = Cp(u8"エディタ OLD.TXT \r\n");
  std::string path = scene.dir().Write("ZUKIRAEX.BAT", earlier);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::vector<std::string> names = scene.Names();

  Result result = scene.Run(GetParam().args, GetParam().env(scene.dir()));
  ExpectCleanEnd(result);
  EXPECT_EQ(scene.Script(), earlier);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(scene.Names(), names);
}

const EarlyEndCase kPipesDispatchEarlierScriptCases[] = {
    EarlyEndCase{"StartRefusal", {"MEMO.TXT"}, "MEMO,cat\r\n", NoEnv},
    EarlyEndCase{"MissingNameRefusal", {"/BAT"}, "MEMO,cat\r\n", NoEnv},
    EarlyEndCase{"Help", {"/H", "/BAT"}, "MEMO,cat\r\n", NoEnv},
    EarlyEndCase{"NotFound", {"MEMO.TXT", "/BAT"}, "", NoEnv},
    EarlyEndCase{"EmptyTable", {"MEMO.TXT", "/BAT"}, "' MEMO,cat\r\n", NoEnv},
    EarlyEndCase{"NoSlot", {"MEMO.TXT", "/BAT"}, "README,cat\r\n", NoEnv},
    EarlyEndCase{"MissingDirectory", {"MEMO.TXT", "/BAT"}, "",
                 [](const TempDir& d) { return Env{{"ZUKIRA", d / "missing"}}; }},
    EarlyEndCase{"LaunchLineTooLong", {"MEMO.TXT", "/BAT"}, "MEMO,cat" + std::string(94, 'c') + "\r\n",
                 NoEnv},
    EarlyEndCase{"InterpreterMissing", {"MEMO.TXT", "/BAT"}, "MEMO,cat\r\n",
                 [](const TempDir& d) { return Env{{"COMSPEC", d / "NOPE.COM"}}; }},
};

INSTANTIATE_TEST_SUITE_P(
    Ends, PipesDispatchEarlierScript,
    ::testing::ValuesIn(kPipesDispatchEarlierScriptCases),
    ByLabel());

struct ShellCharCase {
  const char* label;
  std::string name;  // as typed, UTF-8
  std::string target;  // CP932
};
void PrintTo(const ShellCharCase& c, std::ostream* os) { *os << c.label; }

class PipesDispatchShellCharacters : public ::testing::TestWithParam<ShellCharCase> {};

// The built-in interpreter redirects at the last ">" only: every other ">",
// "|" and "<" is text of the script, and no other file appears.
TEST_P(PipesDispatchShellCharacters, AreWrittenLiterally) {
  Scene scene;
  scene.Table("!OTHER!,cat\r\n");
  Result result = scene.Run({GetParam().name, "/BAT"});
  ExpectCleanEnd(result);
  std::string launch = "cat " + GetParam().target;
  EXPECT_EQ(result.out, scene.Before({"!OTHER!,cat"}) + CatchAllLine() + LaunchLine(launch))
      << Readable(result.out);
  EXPECT_EQ(scene.Script(), launch + "\r\n");
  EXPECT_EQ(scene.Names(), (std::vector<std::string>{"ZUKIRAEX.BAT", "cfg"}));
}

const ShellCharCase kPipesDispatchShellCharactersCases[] = {
    ShellCharCase{"GreaterThan", "A>B.TXT", "A>B.TXT "},
    ShellCharCase{"Pipe", "A|B.TXT", "A|B.TXT "},
    ShellCharCase{"LessThan", "A<B.TXT", "A<B.TXT "},
    ShellCharCase{"AllThree", "x>y|z<w.txt", "X>Y|Z<W.TXT "},
    ShellCharCase{"RedirectionAtTheEnd", "NOTE>", "NOTE> "},
    ShellCharCase{"ScriptNameInside", "A>ZUKIRAEX.BAT", "A>ZUKIRAEX.BAT "},
    ShellCharCase{"PipeAsSecondByte", Utf8(u8"ポ|.txt"), Cp(u8"ポ|.TXT ")},
    ShellCharCase{"ShellSubstitution", "$(touch marker)`x`;&", "$(TOUCH MARKER)`X`;& "},
};

INSTANTIATE_TEST_SUITE_P(
    Names, PipesDispatchShellCharacters,
    ::testing::ValuesIn(kPipesDispatchShellCharactersCases),
    ByLabel());

// A name that ends in a Shift-JIS lead byte, typed right before the switch:
// the byte stands before the redirection that the launch step appends, and
// the script still goes to ZUKIRAEX.BAT in the working directory.
TEST(PipesDispatchLeadByteBeforeTheSwitch, ScriptStillGoesToTheWorkingDirectory) {
  struct Case {
    const char* label;
    std::string name;    // one argument, the switch included
    std::string target;  // CP932
  };
  const std::vector<Case> cases = {
      {"0x81", "memo>EVIL\x81/bat", "MEMO>EVIL\x81"},
      {"0x9F", "memo>EVIL\x9F/bat", "MEMO>EVIL\x9F"},
      {"0xE0", "memo>EVIL\xE0/bat", "MEMO>EVIL\xE0"},
      {"0xFC", "memo>EVIL\xFC/bat", "MEMO>EVIL\xFC"},
      {"the parent directory", "m>../\x81/bat", "M>../\x81"},
      {"< and |", "a<b|sh>EVIL\x81/bat", "A<B|SH>EVIL\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    scene.Table("!OTHER!,cat\r\n");
    std::string work = scene.dir().Mkdir("work");
    Options options = OptionsIn(scene.dir(), {c.name}, {{"ZUKIRA", scene.cfg_dir()}});
    options.cwd = work;
    options.stdin_bytes = "k";
    Result result = RunPiped(options);
    ExpectCleanEnd(result);
    EXPECT_EQ(ReadFile(work + "/ZUKIRAEX.BAT"), "cat " + c.target + "\r\n");
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"cfg", "work"}));
    std::vector<std::string> in_work;
    for (const auto& entry : std::filesystem::directory_iterator(work)) {
      in_work.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(in_work, std::vector<std::string>{"ZUKIRAEX.BAT"});
  }
}

// The program reaches the files of its working directory through the
// directory it stands in, never by that directory's path, which another
// process could since have turned into a link to elsewhere: no call of the
// program names a path inside it, whether the script is new or an earlier
// one in another case is looked up and rewritten.
TEST(PipesDispatchWorkingDirectory, IsReachedThroughDotNeverByItsPath) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier zukiraex.bat" : "no earlier script");
    Scene scene;
    scene.Table("MEMO,cat\r\n");
    std::string work = scene.dir().Mkdir("work");
    std::string script = work + (earlier ? "/zukiraex.bat" : "/ZUKIRAEX.BAT");
    if (earlier) scene.dir().Write("work/zukiraex.bat", "old\r\n");
    Options options = OptionsIn(scene.dir(), {"MEMO.TXT /BAT"}, {{"ZUKIRA", scene.cfg_dir()}});
    options.cwd = work;
    options.stdin_bytes = "k";
    Result result;
    std::optional<std::vector<std::string>> calls = TracedFileCalls(options, &result);
    if (!calls) GTEST_SKIP() << "skipped: no strace";
    ExpectCleanEnd(result);
    EXPECT_EQ(ReadFile(script), "cat MEMO.TXT \r\n");
    EXPECT_FALSE(calls->empty());
    EXPECT_EQ(CallsByPathInside(*calls, work), std::vector<std::string>{});
  }
}

class PipesDispatchScriptCase : public ::testing::TestWithParam<const char*> {};

// An existing script whose name differs only in case is the one rewritten.
TEST_P(PipesDispatchScriptCase, ExistingNameIsRewritten) {
  Scene scene;
  scene.Table("MEMO,cat\r\n");
  std::string name = GetParam();
  scene.dir().Write(name, "old\r\n");
  Result result = scene.Run({"MEMO.TXT", "/BAT"});
  ExpectCleanEnd(result);
  EXPECT_EQ(ReadFile(scene.dir() / name), "cat MEMO.TXT \r\n");
  std::vector<std::string> names = {"cfg", name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(scene.Names(), names);
}

INSTANTIATE_TEST_SUITE_P(Names, PipesDispatchScriptCase,
                         ::testing::Values("zukiraex.bat", "ZukiraEx.Bat"));

// The script of an earlier run is replaced whole by a new file that keeps its
// mode; a link in its place gives way to the file, with the mode of the file
// it names; a directory there stays, with a creation error. Nothing else is
// left in the directory.
TEST(PipesDispatchEarlierScriptReplaced, KeepsItsModeAndLeavesNothingBeside) {
  struct Case {
    const char* label;
    bool link;
    bool directory;
  };
  for (const Case& c : {Case{"a file", false, false}, Case{"a link to a file", true, false},
                        Case{"a directory", false, true}}) {
    SCOPED_TRACE(c.label);
    Scene scene;
    scene.Table("MEMO,cat\r\n");
    std::string path = scene.dir() / "ZUKIRAEX.BAT";
    std::string old_file = scene.dir().Write(c.link ? "old.txt" : "ZUKIRAEX.BAT", "old\r\n");
    if (c.directory) {
      std::filesystem::remove(old_file);
      scene.dir().Mkdir("ZUKIRAEX.BAT");
    }
    ASSERT_EQ(chmod(old_file.c_str(), 0640), 0);
    if (c.link) {
      ASSERT_EQ(symlink("old.txt", path.c_str()), 0);
    }
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    std::vector<std::string> names = scene.Names();

    Result result = scene.Run({"MEMO.TXT", "/BAT"});
    EXPECT_EQ(scene.Names(), names);
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    if (c.directory) {
      EXPECT_TRUE(S_ISDIR(after.st_mode));
      EXPECT_NE(result.out.find("File creation error\r\n"), std::string::npos)
          << Readable(result.out);
      continue;
    }
    ExpectCleanEnd(result);
    EXPECT_EQ(scene.Script(), "cat MEMO.TXT \r\n");
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (c.link) {
      EXPECT_EQ(ReadFile(scene.dir() / "old.txt"), "old\r\n");
    }
  }
}

// Writing the script fails (no file of the run may grow: ulimit -f 0, its
// signal ignored, so that the write itself fails): the built-in interpreter
// says so, and the earlier script stays as it was, nothing left beside it.
TEST(PipesDispatchEarlierScriptReplaced, FailedWriteKeepsItAndSaysSo) {
  Scene scene;
  scene.Table("MEMO,cat\r\n");
  scene.dir().Write("ZUKIRAEX.BAT", "old\r\n");
  std::vector<std::string> names = scene.Names();
  Options options = OptionsIn(scene.dir(),
                              {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"",
                               ZUKIRA_PROGRAM, "MEMO.TXT", "/BAT"},
                              {{"ZUKIRA", scene.cfg_dir()}});
  options.program = "/bin/sh";
  options.stdin_bytes = "k";
  Result result = RunPiped(options);
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out, scene.Before({"MEMO,cat"}) + FoundLine("MEMO") +
                            LaunchLine("cat MEMO.TXT ") + "File creation error\r\n")
      << Readable(result.out);
  EXPECT_EQ(scene.Script(), "old\r\n");
  EXPECT_EQ(scene.Names(), names);
}

}  // namespace
}  // namespace zukira::e2e
