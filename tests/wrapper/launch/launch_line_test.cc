// The names the wrapper gives the program and the command.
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

}  // namespace
}  // namespace zukira::wrapper
