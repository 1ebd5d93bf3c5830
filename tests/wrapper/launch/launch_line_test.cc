// The names the wrapper gives the program and the command, and the launch
// script it accepts.
#include "wrapper/launch/launch_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/texts.h"
#include "wrapper/check/cfg_check.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;
using test::Cp;
using test::Hex;
using test::Utf8;

TEST(WrapperNames, TheProgramGetsTheBaseNameAndTheCommandThePath) {
  struct Case {
    std::string name;
    std::optional<std::string> base;
    std::string for_command;
  };
  const std::vector<Case> cases = {
      {"memo.txt", "memo.txt", "memo.txt"},
      {"docs/memo.txt", "memo.txt", "docs/memo.txt"},
      {"/home/me/hdir/memo.txt", "memo.txt", "/home/me/hdir/memo.txt"},
      {"docs//", "docs", "docs//"},
      {"a/b/bat", "bat", "a/b/bat"},
      {"-dash.txt", "-dash.txt", "./-dash.txt"},
      {"-dir/memo.txt", "memo.txt", "./-dir/memo.txt"},
      // An editor takes a first argument "+..." for a command of its own.
      {"+!touch PWN;/README", "README", "./+!touch PWN;/README"},
      {"/abs/+x", "+x", "/abs/+x"},
      {"/", std::nullopt, "/"},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BaseName(c.name), c.base);
    EXPECT_EQ(NameForCommand(c.name), c.for_command);
  }
}

TEST(WrapperNames, TargetNameIsTheProgramsViewOfTheBaseName) {
  const HostCharset utf8 = HostCharset::Utf8();
  struct Case {
    std::string argument;
    std::optional<std::string> target;  // CP932
  };
  const std::vector<Case> cases = {
      {ProgramArgument("memo.txt"), "MEMO.TXT "},
      {ProgramArgument("  my memo.txt"), "MY MEMO.TXT "},
      {ProgramArgument(Utf8(u8"歛.txt")), Cp(u8"歛.TXT ")},
      // Invalid UTF-8 is kept byte for byte; a lead byte keeps its partner.
      {ProgramArgument("m\x81z"), "M\x81z "},
      {ProgramArgument("a\nb"), "A\nB "},
      {ProgramArgument(""), std::nullopt},
      {ProgramArgument("   "), std::nullopt},
      {ProgramArgument("/H"), "/H "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.argument));
    EXPECT_EQ(TargetNameFor(c.argument, utf8), c.target);
  }
}

TEST(MaxLaunchLine, IsWhatTheInterpreterLineLeaves) { EXPECT_EQ(MaxLaunchLine(), 106u); }

TEST(WrapperLaunchScript, OnlyTheCommandBlankTargetNameAndCrLfIsAccepted) {
  const std::string target = "MEMO.TXT ";
  struct Case {
    const char* label;
    std::string script;
    ScriptFault fault;
    std::string command;
  };
  const std::string longest(MaxLaunchLine() - target.size() - 1, 'c');
  const std::vector<Case> cases = {
      {"the launch line", "cat MEMO.TXT \r\n", ScriptFault::kNone, "cat"},
      {"a command with blanks", "less -R -N MEMO.TXT \r\n", ScriptFault::kNone, "less -R -N"},
      {"the longest line", longest + " MEMO.TXT \r\n", ScriptFault::kNone, longest},
      {"one byte longer", longest + "c MEMO.TXT \r\n", ScriptFault::kTooLong, ""},
      {"no line end", "cat MEMO.TXT ", ScriptFault::kNoLineEnd, ""},
      {"LF alone", "cat MEMO.TXT \n", ScriptFault::kNoLineEnd, ""},
      {"empty", "", ScriptFault::kNoLineEnd, ""},
      {"LF-only configuration", "cat\n!OTHER!,file\n MEMO.TXT \r\n", ScriptFault::kMoreLines, ""},
      {"two lines", "touch X\r\ncat MEMO.TXT \r\n", ScriptFault::kMoreLines, ""},
      {"a CR inside", "cat\r MEMO.TXT \r\n", ScriptFault::kMoreLines, ""},
      {"another name", "cat NOTES.DOC \r\n", ScriptFault::kOtherName, ""},
      {"the name without its blank", "cat MEMO.TXT\r\n", ScriptFault::kOtherName, ""},
      {"the name glued to the command", "catMEMO.TXT \r\n", ScriptFault::kOtherName, ""},
      {"an empty command", " MEMO.TXT \r\n", ScriptFault::kNoCommand, ""},
      {"a blank command", "   MEMO.TXT \r\n", ScriptFault::kNoCommand, ""},
      {"a tab for a command", "\t MEMO.TXT \r\n", ScriptFault::kNoCommand, ""},
      {"not CP932", "cat\x81 MEMO.TXT \r\n", ScriptFault::kNotCp932, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptCheck check = CheckLaunchScript(c.script, target);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.command, c.command);
  }
  // A name with a line feed is named as the reason.
  EXPECT_EQ(CheckLaunchScript("cat A\nB \r\n", "A\nB ").fault, ScriptFault::kNameHoldsLineEnd);
}

}  // namespace
}  // namespace zukira::wrapper
