// Commands as an MS-DOS user wrote them, read as a Unix shell reads them:
// which are MS-DOS commands, switches and paths, and which hand the name to
// an interpreter as code.
#include "wrapper/check/command_slips.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using Kind = DosSlip::Kind;
using test::Cp;

struct SlipCase {
  std::string command;
  std::optional<Kind> kind;  // none: no slip
  std::string word = {};
  std::string switches = {};
  std::string rewritten = {};
  bool unless_found = false;
};

TEST(FindDosSlip, MsDosCommandsSwitchesAndPaths) {
  const SlipCase cases[] = {
      // MS-DOS's spelling: no host command has it.
      {"TYPE", Kind::kDosCommand, "TYPE", "", "cat"},
      {"MORE <", Kind::kDosCommand, "MORE", "", "less <"},
      {"  Type", Kind::kDosCommand, "Type", "", "cat"},
      {"XCOPY /S", Kind::kDosCommand, "XCOPY", "/S", "cp -r"},
      {"XCOPY /S/E /V", Kind::kDosCommand, "XCOPY", "/S/E /V", "cp -r"},
      {"DIR/W", Kind::kDosCommand, "DIR", "/W", "ls"},
      {"SORT /+10 /R", Kind::kDosCommand, "SORT", "/+10 /R", "sort"},
      {"FIND \"x\"", Kind::kDosCommand, "FIND", "", "grep \"x\""},
      {"EDLIN", Kind::kDosCommand, "EDLIN", "", "ed"},
      {"FORMAT /S", Kind::kDosCommand, "FORMAT", "/S", ""},
      {"COPY;ls", Kind::kDosCommand, "COPY", "", "cp ;ls"},
      // The host's own word: a slip with DOS switches or a DOS argument.
      {"type", Kind::kNeverOpens, "type", "", "cat"},
      {"type -a", Kind::kNeverOpens, "type", "", "cat -a"},
      {"sort /R", Kind::kSwitches, "sort", "/R", "sort"},
      {"dir /A:H /P", Kind::kSwitches, "dir", "/A:H /P", "ls"},
      {"find \"TODO\"", Kind::kArgument, "find", "", "grep \"TODO\""},
      // ... and nothing but the search along PATH without them.
      {"sort -r", Kind::kDosCommand, "sort", "", "sort -r", true},
      {"find . -name x", Kind::kDosCommand, "find", "", "grep . -name x", true},
      {"more", Kind::kDosCommand, "more", "", "less", true},
      {"xcopy /S", Kind::kDosCommand, "xcopy", "/S", "cp -r", true},
      {"join /D", Kind::kDosCommand, "join", "/D", "", true},
      // DOS paths: a drive, or "\" as the separator.
      {"A:\\BIN\\MIEL.EXE", Kind::kDosPath, "A:\\BIN\\MIEL.EXE"},
      {"\\BIN\\VZ.COM -x", Kind::kDosPath, "\\BIN\\VZ.COM"},
      {"BIN\\VZ", Kind::kDosPath, "BIN\\VZ"},
      {"\\VZ.COM", Kind::kDosPath, "\\VZ.COM"},
      {"b:vz", Kind::kDosPath, "b:vz"},
      {"C:/BIN/VZ", Kind::kDosPath, "C:/BIN/VZ"},
      // Nothing of MS-DOS.
      {"\\ls -l", std::nullopt},
      {"less -R", std::nullopt},
      {"/usr/bin/more", std::nullopt},
      {"TYPES", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {Cp(u8"ソフト.EXE"), std::nullopt},  // 0x5C as a second byte
      {"cat /S", std::nullopt},
  };
  for (const SlipCase& c : cases) {
    std::optional<DosSlip> slip = FindDosSlip(c.command);
    ASSERT_EQ(slip.has_value(), c.kind.has_value()) << c.command;
    if (!slip) continue;
    EXPECT_EQ(slip->kind, *c.kind) << c.command;
    EXPECT_EQ(slip->word, c.word) << c.command;
    EXPECT_EQ(slip->switches, c.switches) << c.command;
    EXPECT_EQ(slip->rewritten, c.rewritten) << c.command;
    EXPECT_EQ(slip->unless_found, c.unless_found) << c.command;
    EXPECT_EQ(slip->dos == nullptr, *c.kind == Kind::kDosPath) << c.command;
  }
}

TEST(IsDosSwitch, SlashLetterAndItsValueNotAHostPath) {
  for (const char* word : {"/S", "/p", "/+2", "/+10", "/-Y", "/A:H", "/D:01-01-90", "/S/E", "/?",
                           "/8", "/F:720"}) {
    EXPECT_TRUE(IsDosSwitch(word)) << word;
  }
  for (const char* word : {"/", "/tmp", "/usr/bin", "S", "-r", "/S/", "/A:", "//S", "/SE", ""}) {
    EXPECT_FALSE(IsDosSwitch(word)) << word;
  }
}

TEST(ShellReading, EachBackslashEscapesTheCharacterAfterIt) {
  EXPECT_EQ(ShellReading("A:\\BIN\\MIEL.EXE"), "A:BINMIEL.EXE");
  EXPECT_EQ(ShellReading("A:\\\\X"), "A:\\X");
  EXPECT_EQ(ShellReading("X\\"), "X\\");
  // A second byte 0x5C belongs to its character.
  EXPECT_EQ(ShellReading(Cp(u8"A:\\ソフト\\表")), Cp(u8"A:ソフト表"));
}

TEST(FindCodeRunner, TheNameHandedToAnInterpreterAsCode) {
  const std::pair<std::string, std::optional<std::string>> code[] = {
      {"sh -c", "sh -c"},
      {"bash -ec", "bash -ec"},
      {"/bin/sh -c", "/bin/sh -c"},
      {"bash -o pipefail -c", "bash -c"},
      {"eval", "eval"},
      {"eval cat", "eval"},
      {"python3 -c", "python3 -c"},
      {"python3.11 -c", "python3.11 -c"},
      {"perl -e", "perl -e"},
      {"powershell -c", "powershell -c"},
      {"pwsh -Command", "pwsh -Command"},
      {"C:\\WINDOWS\\SYSTEM32\\CMD.EXE /C", "C:\\WINDOWS\\SYSTEM32\\CMD.EXE /C"},
      {"wsl", "wsl"},
      {"wsl.exe -e", "wsl.exe -e"},
      {"cd /tmp && sh -c", "sh -c"},
      // Not so: the name is an argument, or the file is a script to run.
      {"sh -c 'cat \"$0\"'", std::nullopt},
      {"sh", std::nullopt},
      {"python3", std::nullopt},
      {"sh -c x; cat", std::nullopt},
      {"cat", std::nullopt},
      {"wsl cat", std::nullopt},
      {"cmd /c type", std::nullopt},
      {"evaluate", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [command, words] : code) {
    std::optional<CodeRunner> runner = FindCodeRunner(command);
    ASSERT_EQ(runner.has_value(), words.has_value()) << command;
    if (!runner) continue;
    EXPECT_EQ(runner->words, *words) << command;
    EXPECT_FALSE(runner->file) << command;
  }
  for (const char* command : {".", "source", " . "}) {
    std::optional<CodeRunner> runner = FindCodeRunner(command);
    ASSERT_TRUE(runner) << command;
    EXPECT_TRUE(runner->file) << command;
  }
  EXPECT_FALSE(FindCodeRunner(". ./env.sh"));
}

}  // namespace
}  // namespace zukira::wrapper
