// zukira --check [FILE] and zukira --init, run as the wrapper runs them: the
// configuration that the program would read, found as it finds it, checked
// with one line per finding; and the example configuration put on drive A:.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "wrapper/check/dos_commands.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Cp;
using test::Lines;

// Tests print this string back from the wrapper's output as well as open it, so its spelling
// counts: --check names a file by the path it was given. The --init tests compare the file they
// find afterwards with the bytes of this one.
const std::string kExample = std::string(ZUKIRA_EXAMPLES) + "/ZUKIRA.CFG";

// A PATH of its own in dir: bin/ with the commands that the fixtures name,
// executable files that do nothing.
std::string StubPath(const TempDir& dir) {
  // PATH holds just this directory, so a fixture's plain command is found along it when it is one
  // of these seven names. "x" serves the cases that fill the table with short entries, and
  // "nosuch" has to stay out for CommandNotOnPath to fail as it should. A new fixture or a new
  // command in the shipped example may need its name added here, or a second finding turns up.
  for (const char* name : {"cat", "less", "more", "make", "file", "x", "bash"}) {
    std::string path = dir.Write(std::string("bin/") + name, "#!/bin/sh\n");
    // The check tells an executable file from another, so the mode is set in a step of its own
    // after the file is written.
    chmod(path.c_str(), 0755);
  }
  return dir / "bin";
}

// Options for a --check run in dir, without running it: Check() runs them through pipes, while the
// tests that need a terminal or the peak of memory take the options and start the run themselves.
Options CheckOptions(const TempDir& dir, std::vector<std::string> args = {},
                     const Env& extra = {}) {
  // The option goes in front of whatever the caller passed, so args holds just FILE, or nothing
  // for the search that the program itself does.
  args.insert(args.begin(), "--check");
  Env env = {{"PATH", StubPath(dir)}};
  // Assigned after PATH is set, so a value in extra replaces the stub PATH if it names PATH too.
  for (const auto& [name, value] : extra) env[name] = value;
  Options options = OptionsIn(dir, std::move(args), env);
  // Set after OptionsIn, so that the wrapper runs whatever program the options came with.
  options.program = ZUKIRA_WRAPPER;
  return options;
}

Result Check(const TempDir& dir, std::vector<std::string> args = {},
             const Env& extra = {}) {
  return RunPiped(CheckOptions(dir, std::move(args), extra));
}

// --init run by the build tree's wrapper, or by a copy of it at the path given
// (it finds the example configuration from where it stands).
Result Init(const TempDir& dir, const Env& extra = {},
            const std::string& wrapper = ZUKIRA_WRAPPER) {
  // Unlike CheckOptions, this puts no stub commands into dir: the tests that list the tree before
  // and after --init see what they set up and what --init made. The extra variables are passed on
  // as they are.
  Options options = OptionsIn(dir, {"--init"}, extra);
  options.program = wrapper;
  return RunPiped(options);
}

// A copy of the built wrapper as bin/zukira of a tree in dir.
std::string InstalledWrapper(const TempDir& dir, const std::string& tree) {
  // copy_file does not make the directories above its target, so they come first. It also fails
  // when the target exists, so a tree name can be used once in each TempDir. The copy keeps the
  // file's permissions and can be run.
  std::filesystem::create_directories(dir / (tree + "/bin"));
  std::string copy = dir / (tree + "/bin/zukira");
  std::filesystem::copy_file(ZUKIRA_WRAPPER, copy);
  return copy;
}

// These checks are EXPECTs, so after a wrong status the caller still goes on to compare the
// output. Both streams are printed with a wrong status, as the wrapper's own message usually tells
// the cause.
void ExpectStatus(const Result& result, int status) {
  EXPECT_FALSE(result.timed_out);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, status) << result.out << result.err;
}

// --- --check -------------------------------------------------------------------

TEST(WrapperCheck, ShippedExampleIsClean) {
  TempDir dir;
  // Clean means that each command which the check looks up for the example is among the stubs or
  // is one the shell has itself. The host's real PATH has no part in it.
  Result r = Check(dir, {kExample});
  ExpectStatus(r, 0);
  EXPECT_EQ(r.out, kExample + ": no findings\n");
  EXPECT_EQ(r.err, "");
}

struct FindingCase {
  // Names the test through ByLabel(). googletest wants such names to be unique in the suite and
  // free of blanks and punctuation, hence the run-together words.
  std::string label;
  // Written to the file as it is, with no line ends added. Lines() ends each of its lines, the
  // last too, as the program expects; the cases about LF or UTF-8 spell their bytes out instead.
  std::string bytes;
  // It begins with the line number, or with a blank when the finding is about the whole file, as
  // in NoEntry.
  std::string want;  // the one line of standard output, after "FILE:"
};

class WrapperCheckFinding : public ::testing::TestWithParam<FindingCase> {};

// One fixture per kind of finding: exit status 1 and one line on standard
// output that names the file and the line.
TEST_P(WrapperCheckFinding, OneLineWithTheLineNumber) {
  TempDir dir;
  std::string file = dir.Write("my.cfg", GetParam().bytes);
  Result r = Check(dir, {file});
  ExpectStatus(r, 1);
  // The whole output is compared, so a fixture may hold one slip and no other: a second finding,
  // such as a command missing from StubPath, fails the case even when the wanted line is there.
  EXPECT_EQ(r.out, file + ":" + GetParam().want + "\n");
  EXPECT_EQ(r.err, "");
}

const FindingCase kWrapperCheckFindingCases[] = {
    FindingCase{"LfLineEnds", "MEMO,cat\nREADME,less\n",
                "1: the lines end in LF alone, without CR: the program reads "
                "the whole file as one line (save it with CR LF line ends)"},
    FindingCase{"StrayLf", "MEMO,cat\r\nREADME,less\nX,y\r\n",
                "2: this line ends in LF alone, without CR: the program reads "
                "it and the lines after it, up to the next CR, as one line"},
    FindingCase{"Utf8", "' \xE8\xAA\xAC\xE6\x98\x8E\r\nMEMO,cat\r\n",
                "1: the text is UTF-8, not CP932: the program reads it as "
                "CP932 and shows it garbled (convert the file: iconv -f "
                "UTF-8 -t CP932)"},
    FindingCase{"NotCp932", Lines({"MEMO,cat", "X,\xFF"}),
                "2: byte 3 (0xFF) is not CP932 text"},
    FindingCase{"LowerCase", Lines({"memo,cat"}),
                "1: the head \"memo\" has lower-case letters: it never "
                "matches, as names are compared in upper case"},
    FindingCase{"BlankFirst", Lines({" MEMO,cat"}),
                "1: the head \" MEMO\" begins with a blank: it never matches, "
                "as names are compared without blanks at their start"},
    FindingCase{"AfterCatchAll", Lines({"!OTHER!,file", "MEMO,cat"}),
                "2: the entry \"MEMO\" is never reached: !OTHER! on line 1 "
                "takes every name first"},
    FindingCase{"AfterEmptyHead", Lines({"' stop here", ",x", "MEMO,cat"}),
                "3: the entry \"MEMO\" is never reached: the empty head on "
                "line 2 ends the search"},
    FindingCase{"PastTheEighteenth",
                Lines({"A,x", "B,x", "C,x", "D,x", "E,x", "F,x", "G,x", "H,x",
                       "I,x", "J,x", "K,x", "L,x", "M,x", "N,x", "O,x", "P,x",
                       "Q,x", "R,x", "S,x"}),
                "19: the entry \"S\" is never read: the program reads the "
                "first 18 entries only"},
    FindingCase{"Shadowed", Lines({"READ,more", "README,less"}),
                "2: the head \"README\" never wins: the head \"READ\" on line "
                "1 begins it and is tried first (put the longer head above)"},
    FindingCase{"Duplicate", Lines({"MEMO,cat", "MEMO,less"}),
                "2: the head \"MEMO\" is already on line 1: this entry is "
                "never chosen"},
    FindingCase{"CommandTooLong", Lines({"MEMO,cat " + std::string(97, 'c')}),
                "1: the command of \"MEMO\" is 101 bytes long: with any name "
                "the launch line passes 106 bytes, and the program stops "
                "with error 5"},
    FindingCase{"LineTooLong", Lines({std::string(40000, 'x')}),
                "1: the line is longer than the program can read: it stops "
                "with error 14 here (the rest of the file was not checked)"},
    FindingCase{"NoEntry", Lines({"' nothing but a comment"}),
                " no line is an entry (HEAD,COMMAND): the program reports "
                "that the file gives no file head"},
    FindingCase{"EmptyCommand", Lines({"MEMO,"}),
                "1: the entry \"MEMO\" has no command: when it is chosen, "
                "nothing runs (put the command after the comma)"},
    FindingCase{"BlankLast", Lines({"' the blank stands before the comma", "MEMO ,cat"}),
                "2: the head \"MEMO \" ends in a blank: a name is followed by "
                "one blank, so it fits the name \"MEMO\" itself but no longer "
                "name such as \"MEMO.TXT\" (drop the blank to fit every name "
                "that begins so)"},
    FindingCase{"BlanksLast", Lines({"MEMO  ,cat"}),
                "1: the head \"MEMO  \" ends in 2 blanks: a name is followed "
                "by one blank only, so it fits no name that does not hold the "
                "others itself (drop the blanks)"},
    FindingCase{"EndMark", Lines({"MEMO,cat", "' the end"}) + "\x1A" +
                               Lines({"README,less", "' more", "X,x"}),
                "3: this line holds a 0x1A byte, the DOS end-of-file mark: "
                "the program stops reading there, and the 2 entries after it "
                "are never read"},
    FindingCase{"Utf8Heads",
                Lines({Utf8(u8"' 設定"), Utf8(u8"メモ,cat"), Utf8(u8"ビデオ,less"),
                       "README,less"}),
                "1: the text is UTF-8, not CP932, here and on 2 more lines: "
                "the program reads it as CP932, shows it garbled, and no head "
                "written in UTF-8 fits a name (convert the file: iconv -f "
                "UTF-8 -t CP932)"},
    FindingCase{"FullTable",
                Lines({"A,x", "B,x", "C,x", "D,x", "E,x", "F,x", "G,x", "H,x",
                       "I,x", "J,x", "K,x", "L,x", "M,x", "N,x", "O,x", "P,x",
                       "Q,x", "R,x", "' the end"}),
                "18: exactly 18 entries fill the table: no entry is ignored, but the screen "
                "says \"" + Utf8(u8"実行文指定が最大値(19)を超えました") + "\""},
    // The slips of an old configuration, as a Unix host runs it.
    FindingCase{"DosCommand", Lines({Cp(u8"ﾒﾓ,TYPE")}),
                "1: the entry \"" + Utf8(u8"ﾒﾓ") + "\" has the command \"TYPE\", an MS-DOS "
                "command that this host does not have: write cat instead (" + Utf8(u8"ﾒﾓ") +
                    ",cat)"},
    FindingCase{"DosEditor", Lines({"!OTHER!,EDIT /R"}),
                "1: the entry \"!OTHER!\" has the command \"EDIT\", an MS-DOS command that "
                "this host does not have: write \"${VISUAL:-vi}\" instead "
                "(!OTHER!,\"${VISUAL:-vi}\"); its DOS switch /R is left out, as "
                "\"${VISUAL:-vi}\" would take it for a file name"},
    FindingCase{"DosCommandWithASwitch", Lines({"' copies", "C,XCOPY /S"}),
                "2: the entry \"C\" has the command \"XCOPY\", an MS-DOS command that this host "
                "does not have: write cp -r instead (C,cp -r); its DOS switch /S is left out, as "
                "cp -r would take it for a file name"},
    FindingCase{"DosCommandInLowerCase", Lines({"E,edlin"}),
                "1: the entry \"E\" has the command \"edlin\", an MS-DOS command that this host "
                "does not have: write ed or \"${VISUAL:-vi}\" instead (E,ed)"},
    FindingCase{"TypeInLowerCase", Lines({"MEMO,type", "!OTHER!,file"}),
                "1: the entry \"MEMO\" has the command \"type\", the shell's built-in type, "
                "which tells what kind of command a name is and never shows a file: write it "
                "as MEMO,cat"},
    FindingCase{"DosSwitchToAHostCommand", Lines({"S,sort /R"}),
                "1: the entry \"S\" has the command \"sort\" with the DOS switch /R, which the "
                "host's sort takes for a file name: write it as S,sort"},
    FindingCase{"DosArgumentToAHostCommand", Lines({"TODO,find \"TODO\""}),
                "1: the entry \"TODO\" has the command \"find\" with a quoted argument, as the "
                "MS-DOS command takes one, but the host's find does another job: write it as "
                "TODO,grep \"TODO\""},
    FindingCase{"DosPathOnAnUnmappedDrive", Lines({"VZ,B:\\VZ.COM"}),
                "1: the entry \"VZ\" has the command \"B:\\VZ.COM\", a DOS path: the shell "
                "takes each \"\\\" for an escape and looks for \"B:VZ.COM\"; drive B: does "
                "not exist (ZUKIRA_DRIVE_B maps it to a host directory)"},
    FindingCase{"TheNameRunAsCode", Lines({"SH,bash -c"}),
                "1: the entry \"SH\" has the command \"bash -c\", which hands the name to the "
                "interpreter as code: the name would be run, not opened"},
    FindingCase{"FullWidthComma", Lines({Cp(u8"MEMO，cat"), "!OTHER!,file"}),
                "1: this line has no \",\" but the full-width comma \"" + Utf8(u8"，") +
                    "\": the program passes it over, and the entry \"MEMO\" is never read "
                    "(write it as MEMO,cat)"},
    FindingCase{"FullWidthBlankLast", Lines({Cp(u8"MEMO　,cat")}),
                "1: the head \"" + Utf8(u8"MEMO　") + "\" ends in a full-width blank: a name "
                "is followed by a half-width blank, so it fits only names that hold the "
                "full-width blank themselves (drop it)"},
    FindingCase{"CommandNotOnPath", Lines({"MEMO,nosuch -x"}),
                "1: the command \"nosuch\" of \"MEMO\" is found nowhere along "
                "PATH: the entry fails when it is chosen"},
    FindingCase{"CommandNotExecutable", Lines({"MEMO,./notes.txt"}),
                "1: the command \"./notes.txt\" of \"MEMO\" is not an "
                "executable file: the entry fails when it is chosen"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapperCheckFinding,
    ::testing::ValuesIn(kWrapperCheckFindingCases),
    ByLabel());

TEST(WrapperCheck, FindingsInFileOrderAndHeadsShownSafely) {
  TempDir dir;
  // The head holds an escape sequence and a katakana, the command a bell.
  std::string file = dir.Write(
      "my.cfg", Lines({"READ,more", Cp(u8"\x1B[31mメモ") + ",cat\x07", "README,less"}));
  Result r = Check(dir, {file});
  ExpectStatus(r, 1);
  EXPECT_EQ(r.out,
            file + ":2: the head \"\u241B[31m\u30E1\u30E2\" has lower-case letters: "
                   "it never matches, as names are compared in upper case\n" +
                file + ":3: the head \"README\" never wins: the head \"READ\" on "
                       "line 1 begins it and is tried first (put the longer head "
                       "above)\n");
}

// Commands the shell finds: its own words, and files named by a path.
TEST(WrapperCheck, CommandsTheShellFindsAreClean) {
  TempDir dir;
  std::string tool = dir.Write("tools/view", "#!/bin/sh\n");
  // Without the execute bit the entries VIEW and TOOL would each give the finding of
  // CommandNotExecutable.
  chmod(tool.c_str(), 0755);
  // Each entry is a different way to be found. echo and "[" are not among the stubs, so they pass
  // as the shell's own words. tools/view is taken from the directory the wrapper runs in, and TOOL
  // gives the same file by its full path with an argument after it. LANG=C is an assignment, with
  // the command behind it, and $PAGER has no value until the shell expands it, so it is not
  // reported.
  std::string file = dir.Write(
      "my.cfg", Lines({"MEMO,cat", "ECHO,echo seen:", "TEST,[ -r", "VIEW,tools/view",
                       "TOOL," + tool + " -q", "SET,LANG=C less", "VAR,$PAGER",
                       "!OTHER!,less"}));
  Result r = Check(dir, {file});
  ExpectStatus(r, 0);
  EXPECT_EQ(r.out, file + ": no findings\n");
}

// A DOS path as the command: what the shell makes of it, and where it is on
// this host, found as the program finds a path (names in any case).
TEST(WrapperCheck, DosPathsAsCommandsNameTheirPlaceOnThisHost) {
  TempDir dir;
  // Drive A: is .config/zukira when no setting says otherwise, so A:\BIN\MIEL.EXE leads here
  // although the names on disk are in lower case. The file is empty and gets no execute bit: the
  // finding tells where the path leads, not whether it would run.
  std::string miel = dir.Write(".config/zukira/bin/miel.exe", "");
  std::string file = dir.Write("my.cfg", Lines({"BAT,A:\\BIN\\MIEL.EXE", "VIEW,\\USR\\BIN\\LESS -R",
                                                "!OTHER!,file"}));
  Result r = Check(dir, {file});
  ExpectStatus(r, 1);
  // Two paths stand in each message. The first is the word after the shell has dropped every
  // backslash, so A:\BIN\MIEL.EXE becomes A:BINMIEL.EXE; the second is the host file meant. A path
  // without a drive letter is looked for from the host's root, and the argument -R is left out of
  // the quoted command.
  EXPECT_EQ(r.out,
            file + ":1: the entry \"BAT\" has the command \"A:\\BIN\\MIEL.EXE\", a DOS path: "
                   "the shell takes each \"\\\" for an escape and looks for \"A:BINMIEL.EXE\"; "
                   "on this host that path is " + miel + "\n" +
                file + ":2: the entry \"VIEW\" has the command \"\\USR\\BIN\\LESS\", a DOS path: "
                       "the shell takes each \"\\\" for an escape and looks for \"USRBINLESS\"; "
                       "on this host that path is /usr/bin/less\n");
}

// Both manual pages list every MS-DOS command of the table with the host
// command that --check advises for it ("none" where there is none), in the
// list that follows the comment naming src/wrapper/check/dos_commands.cc.
TEST(WrapperCheck, TheManualPagesListTheAdviceForEveryMsDosCommand) {
  // Each page comes with the word that it prints where the table has no host command, since the
  // pages are in different languages and the rest of the comparison is the same.
  const std::pair<const char*, const char*> pages[] = {{"zukira.1", "none"},
                                                       {"zukira.ja.1", "\xE3\x81\xAA\xE3\x81\x97"}};
  for (const auto& [page, none] : pages) {
    SCOPED_TRACE(page);
    std::optional<std::string> text = ReadFile(std::string(ZUKIRA_EXAMPLES) + "/../docs/" + page);
    ASSERT_TRUE(text);
    // The list has no heading that both pages share, so it is found by steps: the comment that
    // names the source file, then the first tab-stop request after it, then the rows up to the
    // request that ends the block. Moving the comment below the list, or putting another .ta
    // between them, makes the test read the wrong rows.
    std::size_t at = text->find("src/wrapper/check/dos_commands.cc");
    ASSERT_NE(at, std::string::npos);
    // The newline in the search text makes sure that the request stands at the start of a line.
    at = text->find("\n.ta ", at);
    ASSERT_NE(at, std::string::npos);
    // at is on the newline before .ta, so the search begins one byte later to find the end of that
    // line; the last + 1 steps to the first byte of the first row.
    at = text->find('\n', at + 1) + 1;
    const std::size_t end = text->find("\n.fi\n", at);
    ASSERT_NE(end, std::string::npos);
    std::map<std::string, std::string> listed;
    std::istringstream rows(text->substr(at, end - at));
    for (std::string row; std::getline(rows, row);) {
      // Roff's escapes for "-" and "\\".
      for (std::size_t i; (i = row.find("\\-")) != std::string::npos;) row.replace(i, 2, "-");
      // This comes after the "\-" pass for a reason: undone first, a "\e-" in a row would turn
      // into "\-", and the other pass would then eat the backslash. Each replacement shortens the
      // row by a byte, so both loops come to an end.
      for (std::size_t i; (i = row.find("\\e")) != std::string::npos;) row.replace(i, 2, "\\");
      std::vector<std::string> cells;
      std::istringstream cut(row);
      for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
      // A row holds one pair of command and advice, or two pairs side by side, with tabs between
      // the cells. The assertion has to come before the next loop, which reads cells[i + 1] and
      // would run past the end on an odd count.
      ASSERT_TRUE(cells.size() == 2 || cells.size() == 4) << row;
      // The pairs go into a map, so neither the order of the rows nor the column of a pair matters
      // to the comparison.
      for (std::size_t i = 0; i < cells.size(); i += 2) listed[cells[i]] = cells[i + 1];
    }
    std::map<std::string, std::string> want;
    for (const wrapper::DosCommand& c : wrapper::DosCommands()) {
      std::string advice = c.host.empty() ? none : std::string(c.host);
      // A second suggestion follows the first after a comma and a blank: host "ed" with also "vi"
      // would have to be listed as "ed, vi".
      if (!c.also.empty()) advice += ", " + std::string(c.also);
      want[std::string(c.name)] = advice;
    }
    // Equality of the maps works both ways: a command missing from the page fails, and so does one
    // that the page still lists after it has left the table.
    EXPECT_EQ(listed, want);
  }
}

// Without FILE: ZUKIRA.CFG where the program looks, names matched without
// regard to case, the drive A: of the settings.
TEST(WrapperCheck, ReadsTheConfigurationTheProgramWouldRead) {
  TempDir dir;
  // The three files exist at the same time, so the path in the output shows which one was chosen.
  // This one has a lower-case head and gives status 1, where the other two are clean. Its own name
  // is in lower case and its directory has a blank in it.
  std::string by_variable = dir.Write("my cfg/zukira.cfg", Lines({"memo,cat"}));
  std::string on_drive_a = dir.Write("floppy/ZUKIRA.CFG", Lines({"MEMO,cat"}));
  std::string by_default = dir.Write(".config/zukira/ZUKIRA.cfg", Lines({"MEMO,cat"}));
  struct Case {
    Env env;
    std::string file;
    int status;
  };
  // An empty value counts as unset, so the last case falls through to the default directory. A
  // value of one blank counts as set: the second case ends with status 2 and does not fall back to
  // the clean file on drive A:.
  const Case cases[] = {
      {{{"ZUKIRA", dir / "my cfg"}}, by_variable, 1},
      {{{"ZUKIRA", " "}, {"ZUKIRA_DRIVE_A", dir / "floppy"}}, dir / "ZUKIRA.CFG", 2},
      {{{"ZUKIRA_DRIVE_A", dir / "floppy"}}, on_drive_a, 0},
      {{{"ZUKIRA", ""}, {"ZUKIRA_DRIVE_A", ""}, {"XDG_CONFIG_HOME", ""}}, by_default, 0},
  };
  for (const Case& c : cases) {
    Result r = Check(dir, {}, c.env);
    ExpectStatus(r, c.status);
    // Nothing was read, so there is no file name in the output to compare; the path in that case
    // is not used.
    if (c.status == 2) continue;
    // The text after the path differs from case to case, so just the start is compared. The colon
    // is part of it, so that a longer path which begins the same does not pass.
    EXPECT_EQ(r.out.substr(0, c.file.size() + 1), c.file + ":") << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(WrapperCheck, UnreadableConfigurationSaysWhyWithStatus2) {
  TempDir dir;
  dir.Mkdir("a directory");
  struct Case {
    std::vector<std::string> args;
    Env env;
    std::string err;
  };
  // The test does not make this directory, yet the first case expects the plain "no ZUKIRA.CFG"
  // with the advice to run --init. A missing directory is told as such when the user named it
  // through ZUKIRA or ZUKIRA_DRIVE_A.
  const std::string home_dir = dir / ".config/zukira";
  // The wording separates three states: the directory is there without the file ("no ZUKIRA.CFG
  // in"), the directory or drive itself is not there ("cannot read", with what is missing), and a
  // FILE named on the command line, where the system's own error text is given.
  const Case cases[] = {
      {{}, {}, "zukira: no ZUKIRA.CFG in " + home_dir +
                   " (drive A:); `zukira --init` puts the example there\n"},
      {{}, {{"ZUKIRA", dir / "a directory"}},
       "zukira: no ZUKIRA.CFG in " + (dir / "a directory") +
           " (the directory that ZUKIRA names)\n"},
      {{}, {{"ZUKIRA", dir / "missing"}},
       "zukira: cannot read ZUKIRA.CFG in " + (dir / "missing") +
           " (the directory that ZUKIRA names): a directory of the path does not exist\n"},
      {{}, {{"ZUKIRA_DRIVE_A", dir / "floppy"}},
       "zukira: cannot read ZUKIRA.CFG in " + (dir / "floppy") +
           " (drive A:): the directory of the drive does not exist\n"},
      {{}, {{"ZUKIRA", "B:\\"}},
       "zukira: cannot read ZUKIRA.CFG in B:\\ (the directory that ZUKIRA names): drive B: does "
       "not exist (ZUKIRA_DRIVE_B maps it to a host directory)\n"},
      {{dir / "missing.cfg"}, {},
       "zukira: cannot read " + (dir / "missing.cfg") + ": No such file or directory\n"},
      {{dir / "a directory"}, {},
       "zukira: cannot read " + (dir / "a directory") + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    Result r = Check(dir, c.args, c.env);
    ExpectStatus(r, 2);
    // Findings go to standard output with status 1; a configuration that could not be read leaves
    // it empty and speaks on standard error with status 2.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// The program forms its directory as the value and a "\\" unless the value
// ends in one: a last character whose second byte is 0x5C counts as one.
TEST(WrapperCheck, ZukiraEndingInASecondByte5CIsToldWithThePathTheProgramOpens) {
  TempDir dir;
  // In CP932 the last character is 0x95 0x5C, but the value is passed in UTF-8, where none of its
  // bytes is 0x5C: the wrapper has to judge it as the program would see it. The first character
  // has 0x5C as its second byte too, and is not reported, as it does not stand at the end.
  const std::string value = dir / Utf8(u8"ソフト表");
  // A good configuration lies in the directory the user meant. The first run must fail all the
  // same, since the program would not look there.
  dir.Write(Utf8(u8"ソフト表/ZUKIRA.CFG"), Lines({"MEMO,cat"}));
  const std::string mend = " (end the value in \"\\\" or \"/\")\n";

  // This run has to come before the file of the glued name is written below, as that file turns
  // the same value from an error into a note.
  Result missing = Check(dir, {}, {{"ZUKIRA", value}});
  ExpectStatus(missing, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "zukira: ZUKIRA's value ends in \"" + Utf8(u8"表") +
                             "\", whose second byte is \"\\\": the program takes that "
                             "byte for the separator and looks for " +
                             value + "ZUKIRA.CFG, which it cannot open" + mend);

  // A file of that glued name is what the program reads.
  std::string glued = dir.Write(Utf8(u8"ソフト表ZUKIRA.CFG"), Lines({"MEMO,cat"}));
  Result found = Check(dir, {}, {{"ZUKIRA", value}});
  // The program can read a file, so the status is that of the check, and standard output holds the
  // check's result alone. The odd path is told as a note on standard error.
  ExpectStatus(found, 0);
  EXPECT_EQ(found.out, glued + ": no findings\n");
  EXPECT_EQ(found.err, "zukira: note: ZUKIRA's value ends in \"" + Utf8(u8"表") +
                           "\", whose second byte is \"\\\": the program takes that "
                           "byte for the separator and reads " + glued + mend);

  // With the separator written, the directory.
  for (const std::string& mended : {value + "/", value + "\\"}) {
    // The glued file still exists here, so the path in the output proves that the written
    // separator sends the search into the directory. Both endings give the same path, shown with
    // "/".
    Result r = Check(dir, {}, {{"ZUKIRA", mended}});
    ExpectStatus(r, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, value + "/ZUKIRA.CFG: no findings\n");
  }
}

// The configuration found is read only when it is a regular file; a FIFO or
// a terminal named as FILE is read, and a break ends the wait for it.
TEST(WrapperCheckReading, FifoFoundIsRefusedAtOnce) {
  TempDir dir;
  dir.Mkdir("cfg");
  ASSERT_EQ(mkfifo((dir / "cfg/ZUKIRA.CFG").c_str(), 0600), 0);
  // Nothing ever writes to this FIFO, and opening one for reading normally waits for a writer. A
  // wrapper that opened it in the usual way would hang until the run timed out, which ExpectStatus
  // reports.
  Result r = Check(dir, {}, {{"ZUKIRA", dir / "cfg"}});
  ExpectStatus(r, 2);
  EXPECT_EQ(r.err, "zukira: cannot read ZUKIRA.CFG in " + (dir / "cfg") +
                       " (the directory that ZUKIRA names): it is a device, not a file\n");
}

TEST(WrapperCheckReading, FifoNamedIsReadToItsEnd) {
  TempDir dir;
  const std::string fifo = dir / "cfg.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer needs a thread of its own because Check() returns only when the wrapper has ended,
  // and the wrapper waits for these bytes.
  std::thread writer([&] {
    // Gives the wrapper time to reach the FIFO first, so that the run covers the wait for a writer
    // and not just the reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Opening for writing waits in its turn until the wrapper has the FIFO open for reading, so a
    // slow start of the wrapper does no harm.
    int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    // Two lines of 10 bytes each, far below what a pipe holds, so one write takes them whole.
    std::string bytes = Lines({"MEMO,cat", "memo,cat"});
    (void)!write(fd, bytes.data(), bytes.size());
    // Closing the last writing end is what gives the reader its end of file; until then the check
    // would go on waiting for more lines.
    close(fd);
  });
  Result r = Check(dir, {fifo});
  // Joined before the results are looked at: a std::thread destroyed while it can still be joined
  // ends the whole test program.
  writer.join();
  ExpectStatus(r, 1);
  EXPECT_EQ(r.out, fifo + ":2: the head \"memo\" has lower-case letters: it never "
                          "matches, as names are compared in upper case\n");
}

TEST(WrapperCheckReading, BreakEndsTheWaitForAFifoOrTheTerminal) {
  TempDir dir;
  const std::string fifo = dir / "cfg.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file;
    int signal_number;  // 0: CTRL+C typed
  };
  // The FIFO has no writer, so the wrapper is held there until a signal comes. /dev/tty needs a
  // controlling terminal, so all three cases run in a PtySession and not through pipes.
  for (const Case& c : {Case{fifo, SIGTERM}, Case{fifo, SIGINT}, Case{"/dev/tty", 0}}) {
    SCOPED_TRACE(c.file);
    PtySession session(CheckOptions(dir, {c.file}));
    // A signal sent before the handler is in place would kill the wrapper by default, without its
    // message and with other results, so the test waits for the handler first.
    ASSERT_TRUE(session.WaitUntilCatching(c.signal_number != 0 ? c.signal_number : SIGINT));
    // The handler is set before the wait begins; the pause lets the wrapper get from one to the
    // other. That it still runs afterwards shows that it is waiting and has not given up on the
    // file.
    session.Pause(300);
    ASSERT_TRUE(session.Running());
    if (c.signal_number != 0) {
      session.Signal(c.signal_number);
    } else {
      // A full line is typed first, so the break comes after some input has been read. The line
      // does not end the check, as a terminal gives no end of file by itself.
      session.Send("MEMO,cat\r");
      session.Pause(100);
      session.Send("\x03");
    }
    Result r = session.Wait(10000);
    ASSERT_FALSE(r.timed_out);
    int number = c.signal_number != 0 ? c.signal_number : SIGINT;
    // The shell's way to report a signal: 128 + 15 = 143 for SIGTERM, 128 + 2 = 130 for SIGINT and
    // for CTRL+C.
    EXPECT_EQ(r.status, 128 + number);
    // Searched for and not compared whole, since a terminal's output can also hold the echo of
    // what was typed.
    EXPECT_NE(r.out.find("zukira: the check of " + c.file + " was interrupted by signal " +
                         std::to_string(number)),
              std::string::npos)
        << r.out;
    // However the wait ended, the terminal must be left with the settings it had before the
    // wrapper started.
    EXPECT_TRUE(SameSettings(session.before(), session.Now()));
  }
}

// A file larger than 1 MiB, the size that zukira runs a command from, is
// one finding, told at once and in little memory: the program would read
// every byte of it (a hole too) before a break could stop it.
TEST(WrapperCheckReading, AFileLargerThanOneMebibyteIsOneFindingAtOnce) {
  TempDir dir;
  std::string entry = Lines({"MEMO,cat", "memo,cat"});
  // The first size, 1048577, is the smallest that is refused; the other two, 1 GiB and 1 TiB,
  // would show in time or memory if the wrapper read the file before it judged the size.
  for (off_t size : {(off_t{1} << 20) + 1, off_t{1} << 30, off_t{1} << 40}) {
    SCOPED_TRACE(size);
    const std::string sparse = dir.Write("sparse.cfg", entry);
    // Lengthening the file this way leaves a hole behind the two lines, so even 1 TiB takes next
    // to no room on disk. The size is what stat reports, and reading the hole would give zero
    // bytes.
    ASSERT_EQ(truncate(sparse.c_str(), size), 0);
    Options options = CheckOptions(dir, {sparse});
    options.measure_peak = true;
    auto start = std::chrono::steady_clock::now();
    Result r = RunPiped(options);
    auto took = std::chrono::steady_clock::now() - start;
    ExpectStatus(r, 1);
    EXPECT_EQ(r.out, sparse + ": " + sparse + " holds " + std::to_string(size) +
                         " bytes, more than the 1048576 (1 MiB) that zukira runs a command "
                         "from: the program would read every byte of it, a hole too, before a "
                         "break could stop it; nothing is run\n");
    EXPECT_LT(took, std::chrono::seconds(2));
#if !defined(__SANITIZE_ADDRESS__)
    // The limit is 16 MiB. It is left out under AddressSanitizer, whose own bookkeeping raises the
    // peak.
    EXPECT_LT(r.max_rss_kb, 16 * 1024);
#endif
  }
  // At 1 MiB, holes and all, the file is read as the program reads it.
  const std::string mib = dir.Write("mib.cfg", entry);
  ASSERT_EQ(truncate(mib.c_str(), off_t{1} << 20), 0);
  Result r = Check(dir, {mib});
  ExpectStatus(r, 1);
  EXPECT_EQ(r.out, mib + ":2: the head \"memo\" has lower-case letters: it never matches, as "
                         "names are compared in upper case\n");
}

// --- --init --------------------------------------------------------------------

TEST(WrapperInit, PutsTheExampleIntoAnEmptyHome) {
  TempDir dir;
  const std::string target = dir / ".config/zukira/ZUKIRA.CFG";
  // Under the usual umask, which lets others read what is made.
  const mode_t umask_was = umask(022);
  Result r = Init(dir);
  // The mask belongs to the whole process, so it is put back at once, before a check can fail and
  // before other tests create files.
  umask(umask_was);
  ExpectStatus(r, 0);
  EXPECT_EQ(r.out, "zukira: put the example configuration in " + target + " (drive A:)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(target), ReadFile(kExample));
  // The directories it made are its user's alone.
  for (const char* made : {".config", ".config/zukira"}) {
    struct stat st {};
    ASSERT_EQ(stat((dir / made).c_str(), &st), 0) << made;
    // Under mask 022 a directory made with the usual 0777 would come out as 0755, so 0700 shows
    // that the wrapper asks for the narrow mode itself. Masking with 07777 brings the set-id and
    // sticky bits into the comparison too.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
  }

  // The program now finds it, and it checks clean.
  Result check = Check(dir);
  ExpectStatus(check, 0);
  EXPECT_EQ(check.out, target + ": no findings\n");
}

TEST(WrapperInit, DriveAOfTheSettings) {
  TempDir dir;
  struct Case {
    Env env;
    std::string target;
  };
  // ZUKIRA_DRIVE_A is the drive's directory itself, with no zukira below it, and wins over
  // XDG_CONFIG_HOME; a/b shows that several missing levels are made. Empty values count as unset.
  // The cases share one TempDir, so their targets must differ, or a later case would find the file
  // of an earlier one.
  const Case cases[] = {
      {{{"XDG_CONFIG_HOME", dir / "xdg"}}, dir / "xdg/zukira/ZUKIRA.CFG"},
      {{{"ZUKIRA_DRIVE_A", dir / "a/b"}, {"XDG_CONFIG_HOME", dir / "xdg2"}},
       dir / "a/b/ZUKIRA.CFG"},
      {{{"ZUKIRA_DRIVE_A", ""}, {"XDG_CONFIG_HOME", ""}}, dir / ".config/zukira/ZUKIRA.CFG"},
  };
  for (const Case& c : cases) {
    Result r = Init(dir, c.env);
    ExpectStatus(r, 0);
    EXPECT_EQ(r.out, "zukira: put the example configuration in " + c.target + " (drive A:)\n");
    EXPECT_EQ(ReadFile(c.target), ReadFile(kExample)) << c.target;
  }
}

TEST(WrapperInit, ExistingConfigurationIsLeftUntouched) {
  // The lower-case name has to count as the same file, since the program finds it without regard
  // to case; a second file beside it would leave two that match.
  for (const char* name : {"ZUKIRA.CFG", "zukira.cfg"}) {
    TempDir dir;
    const std::string mine = Lines({"MEMO,cat"});
    std::string path = dir.Write(std::string(".config/zukira/") + name, mine);
    Result r = Init(dir);
    ExpectStatus(r, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zukira: " + path + " exists already; it is left as it is\n");
    EXPECT_EQ(ReadFile(path), mine);
    // The listing shows more than the unchanged bytes do: no second ZUKIRA.CFG and no half-made
    // file of another name was left in the directory.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / ".config/zukira")) {
      files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{name});
  }
}

// Where drive A:'s ZUKIRA.CFG cannot be put, nothing is written anywhere,
// and the message names what stands in the way.
TEST(WrapperInit, NothingIsWrittenWhereTheConfigurationCannotGo) {
  // The texts and the set-up depend on the TempDir, which is new for each case, so they are
  // functions called in the loop and not ready values.
  struct Case {
    const char* label;
    std::function<void(const TempDir&)> set_up;
    std::function<std::string(const TempDir&)> err;
  };
  const Case cases[] = {
      // A link whose file does not exist: the file it names is not made.
      {"a dangling link",
       [](const TempDir& dir) {
         dir.Mkdir(".config/zukira");
         // A test for existence that follows links would call this name free, and writing through
         // it would create dir/elsewhere. The link itself has to count as a configuration that is
         // there.
         std::filesystem::create_symlink(dir / "elsewhere", dir / ".config/zukira/ZUKIRA.CFG");
       },
       [](const TempDir& dir) {
         return "zukira: " + (dir / ".config/zukira/ZUKIRA.CFG") +
                " exists already; it is left as it is\n";
       }},
      {"drive A:'s directory is a file",
       [](const TempDir& dir) { dir.Write(".config/zukira", "a file\n"); },
       [](const TempDir& dir) {
         return "zukira: cannot create the directory " + (dir / ".config/zukira") +
                ": Not a directory\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // Runs before the first listing, so that what the case prepares is in both lists and just the
    // work of --init can make them differ.
    c.set_up(dir);
    // The listing goes through the whole of dir, so it also catches a file made outside .config,
    // such as the one that the dangling link names.
    std::vector<std::string> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      before.push_back(entry.path().string());
    }
    Result r = Init(dir);
    ExpectStatus(r, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err(dir));
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      after.push_back(entry.path().string());
    }
    EXPECT_EQ(after, before);
  }
}

TEST(WrapperInit, TakesTheExampleOfAnInstalledTree) {
  TempDir dir;
  std::string wrapper = InstalledWrapper(dir, "prefix");
  // These bytes differ from the example in the source tree, so the comparison below tells whether
  // the wrapper took the file from ../share/zukira beside its own bin, or the one it was built
  // with.
  const std::string installed = "' installed\r\nMEMO,cat\r\n";
  dir.Write("prefix/share/zukira/ZUKIRA.CFG", installed);
  Result r = Init(dir, {}, wrapper);
  ExpectStatus(r, 0);
  EXPECT_EQ(ReadFile(dir / ".config/zukira/ZUKIRA.CFG"), installed);

  // A wrapper with no example beside it creates nothing.
  TempDir other;
  Result none = Init(other, {}, InstalledWrapper(other, "tree"));
  ExpectStatus(none, 1);
  EXPECT_EQ(none.err, "zukira: the example configuration is not installed beside this "
                      "command (" + (other / "tree/bin") + "/../share/zukira/ZUKIRA.CFG)\n");
  // The example is looked for before any directory is made, so a failed --init leaves no empty
  // .config behind.
  EXPECT_FALSE(std::filesystem::exists(other / ".config"));
}

// --init follows ZUKIRA as --check and --edit do: the example goes into the
// directory that it names, on a mapped drive or a host path, only when that
// directory is there and the user's; otherwise nothing is written anywhere.
TEST(WrapperInit, FollowsZukiraIntoAnExistingDirectoryOnly) {
  // Follows the line that gives the reason, in the cases where the directory cannot be used. An
  // existing configuration gets its one line without it.
  const std::string nothing =
      "zukira: nothing was written: --init puts the example in the directory that ZUKIRA names "
      "only when that directory exists\n";
  // set_up prepares dir and returns the variables for the run; out and err build the texts that
  // belong to the same dir.
  struct Case {
    const char* label;
    std::function<Env(const TempDir&)> set_up;
    int status;
    std::function<std::string(const TempDir&)> out;
    std::function<std::string(const TempDir&)> err;
    std::string written;  // the file made, "" for none
  };
  auto none = [](const TempDir&) { return std::string(); };
  // A relative value is taken from dir, and b:\SUB finds floppy/sub through ZUKIRA_DRIVE_B with
  // drive and name in any case. In the last case the directory does exist, yet nothing may be
  // written: the program would look for the glued name beside it, so an example put inside would
  // not be found.
  const Case cases[] = {
      {"a host directory",
       [](const TempDir& dir) {
         dir.Mkdir("my cfg");
         return Env{{"ZUKIRA", dir / "my cfg"}};
       },
       0,
       [](const TempDir& dir) {
         return "zukira: put the example configuration in " + (dir / "my cfg/ZUKIRA.CFG") +
                " (the directory that ZUKIRA names)\n";
       },
       none, "my cfg/ZUKIRA.CFG"},
      {"relative to the user's directory",
       [](const TempDir& dir) {
         dir.Mkdir("rel");
         return Env{{"ZUKIRA", "rel"}};
       },
       0,
       [](const TempDir& dir) {
         return "zukira: put the example configuration in " + (dir / "rel/ZUKIRA.CFG") +
                " (the directory that ZUKIRA names)\n";
       },
       none, "rel/ZUKIRA.CFG"},
      {"a directory on a mapped drive, named in any case",
       [](const TempDir& dir) {
         dir.Mkdir("floppy/sub");
         return Env{{"ZUKIRA_DRIVE_B", dir / "floppy"}, {"ZUKIRA", "b:\\SUB"}};
       },
       0,
       [](const TempDir& dir) {
         return "zukira: put the example configuration in " + (dir / "floppy/sub/ZUKIRA.CFG") +
                " (the directory that ZUKIRA names)\n";
       },
       none, "floppy/sub/ZUKIRA.CFG"},
      {"a configuration there already",
       [](const TempDir& dir) {
         dir.Write("mine/zukira.cfg", Lines({"MEMO,cat"}));
         return Env{{"ZUKIRA", dir / "mine"}};
       },
       1, none,
       [](const TempDir& dir) {
         return "zukira: " + (dir / "mine/zukira.cfg") + " exists already; it is left as it is\n";
       },
       ""},
      {"a directory that is not there",
       [](const TempDir& dir) { return Env{{"ZUKIRA", dir / "elsewhere"}}; }, 1, none,
       [nothing](const TempDir& dir) {
         return "zukira: cannot read ZUKIRA.CFG in " + (dir / "elsewhere") +
                " (the directory that ZUKIRA names): a directory of the path does not exist\n" +
                nothing;
       },
       ""},
      {"a drive that maps nothing", [](const TempDir&) { return Env{{"ZUKIRA", "B:\\"}}; }, 1,
       none,
       [nothing](const TempDir&) {
         return "zukira: cannot read ZUKIRA.CFG in B:\\ (the directory that ZUKIRA names): drive "
                "B: does not exist (ZUKIRA_DRIVE_B maps it to a host directory)\n" +
                nothing;
       },
       ""},
      {"a value whose last character ends in 0x5C",
       [](const TempDir& dir) {
         dir.Mkdir(Utf8(u8"ソフト表"));
         return Env{{"ZUKIRA", dir / Utf8(u8"ソフト表")}};
       },
       1, none,
       [nothing](const TempDir& dir) {
         return "zukira: ZUKIRA's value ends in \"" + Utf8(u8"表") +
                "\", whose second byte is \"\\\": the program takes that byte for the separator "
                "and looks for " + (dir / Utf8(u8"ソフト表ZUKIRA.CFG")) +
                ", which it cannot open (end the value in \"\\\" or \"/\")\n" + nothing;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // Called before Init, as it also makes the directories that the variables name.
    Env env = c.set_up(dir);
    Result r = Init(dir, env);
    ExpectStatus(r, c.status);
    EXPECT_EQ(r.out, c.out(dir));
    EXPECT_EQ(r.err, c.err(dir));
    if (!c.written.empty()) {
      // written is relative to dir. For the cases that write nothing it is empty, and the exact
      // texts and status 1 stand for the result.
      EXPECT_EQ(ReadFile(dir / c.written), ReadFile(kExample));
    }
    // Drive A: gets nothing when ZUKIRA is set.
    EXPECT_FALSE(std::filesystem::exists(dir / ".config")) << c.label;
  }
}

// A directory that another user may change gets nothing: nothing would be
// run from a file there.
TEST(WrapperInit, ADirectoryOthersMayWriteGetsNothing) {
  TempDir dir;
  dir.Mkdir("shared");
  // Set in a separate step, since the umask would take the write bits for others from the mode of
  // a new directory. The directory still belongs to the user, so it is the mode alone that makes
  // --init refuse.
  chmod((dir / "shared").c_str(), 0777);
  Result r = Init(dir, {{"ZUKIRA", dir / "shared"}});
  ExpectStatus(r, 1);
  EXPECT_EQ(r.out, "");
  // Just the start is compared; the reason follows the colon.
  EXPECT_TRUE(r.err.starts_with("zukira: the example configuration is not put in " +
                                (dir / "shared") + ": "))
      << r.err;
  // Neither the example nor a temporary file may be left in a directory that others can write.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "shared"));
}

}  // namespace
}  // namespace zukira::e2e
