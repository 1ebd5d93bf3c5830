// The launch script that the wrapper accepts.
#include "wrapper/launch/launch_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::wrapper {
namespace {

// The length is fixed as a number here, so a change to the interpreter line that shifts the limit
// shows up in this test.
TEST(MaxLaunchLine, IsWhatTheInterpreterLineLeaves) { EXPECT_EQ(MaxLaunchLine(), 106u); }

TEST(WrapperLaunchScript, OnlyTheCommandBlankTargetNameAndCrLfIsAccepted) {
  // The blank at the end belongs to the target, which is why a script without it is refused as
  // holding another name.
  const std::string target = "MEMO.TXT ";
  struct Case {
    const char* label;
    std::string script;
    ScriptFault fault;
    std::string command;
  };
  // The limit covers the command, one blank and the target, but not CR LF: 106 - 9 - 1 leaves 96
  // bytes for the command.
  const std::string longest(MaxLaunchLine() - target.size() - 1, 'c');
  // The line end is judged before the name and the command, so an empty script reports kNoLineEnd,
  // not kNoCommand. A CR or an LF before the final pair counts as a further line.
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
    // A refused script must give back an empty command, so that a caller cannot pick up part of
    // it.
    EXPECT_EQ(check.command, c.command);
  }
  // A name with a line feed is named as the reason.
  EXPECT_EQ(CheckLaunchScript("cat A\nB \r\n", "A\nB ").fault, ScriptFault::kNameHoldsLineEnd);
}

}  // namespace
}  // namespace zukira::wrapper
