// The built-in command interpreter: the command taken from a DOS command
// tail, and the ECHO command with its one output redirection, the last ">"
// byte.
#include "platform/builtin_interpreter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/texts.h"

namespace zukira::platform {
namespace {

using test::DosTail;

TEST(CommandFromTail, TakesTheCommandAfterSlashC) {
  // No command and an empty command differ: "/C " holds a command of no bytes, while a tail
  // without /C yields std::nullopt. The switch matches in either letter case, and a single blank
  // after it is dropped with it, so "/C  ECHO X>F" leaves " ECHO X>F".
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {DosTail("/C ECHO CMDA ABC >ZUKIRAEX.BAT"), "ECHO CMDA ABC >ZUKIRAEX.BAT"},
      {DosTail("/c echo x>f"), "echo x>f"},
      {DosTail("/C  ECHO X>F"), " ECHO X>F"},  // only the one blank after /C goes
      {DosTail("/C "), ""},
      {DosTail("ECHO X>F"), std::nullopt},
      {DosTail("/K ECHO X"), std::nullopt},
      {std::string("\0\r", 2), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [tail, want] : cases) {
    EXPECT_EQ(CommandFromTail(tail), want) << "tail \"" << tail << "\"";
  }
}

TEST(CommandFromTail, ReadsTheLongestTail) {
  // 5 + 106 + 13 = 124 bytes; with "/C " in front the text handed to DosTail is 127 bytes long.
  std::string command = "ECHO " + std::string(106, 'X') + ">ZUKIRAEX.BAT";
  // Stops the test if the pieces no longer add up, so that it cannot pass on a shorter command.
  ASSERT_EQ(command.size(), 124u);
  EXPECT_EQ(CommandFromTail(DosTail("/C " + command)), command);
}

struct LineCase {
  const char* name;
  std::string command;
  InterpreterLine::Kind kind;
  std::string text;
  // Holds no value when the command has no ">", which is not the same as an empty file name.
  std::optional<std::string> target;
};

TEST(ParseInterpreterLine, EchoAndItsRedirection) {
  using Kind = InterpreterLine::Kind;
  // What follows the last ">" is the file name, with its outer blanks trimmed. Of the text before
  // it only the one blank behind ECHO goes, so "ECHO  TWO>F" gives " TWO", and trailing blanks
  // stay. "<", "|" and an earlier ">" are plain text, and a "|" after the last ">" belongs to the
  // file name: "ECHO A>B|C" names "B|C".
  const LineCase cases[] = {
      {"the usual command", "ECHO CMDA ABC >ZUKIRAEX.BAT", Kind::kEcho, "CMDA ABC ",
       "ZUKIRAEX.BAT"},
      {"no blank before the redirection", "ECHO CMDA ABC>ZUKIRAEX.BAT", Kind::kEcho,
       "CMDA ABC", "ZUKIRAEX.BAT"},
      {"ECHO in lower case", "echo x>f", Kind::kEcho, "x", "f"},
      {"ECHO in mixed case", "eChO x>f", Kind::kEcho, "x", "f"},
      {"blanks around the file name trimmed", "ECHO x >  f  ", Kind::kEcho, "x ", "f"},
      {"the last > redirects", "ECHO a>b>c", Kind::kEcho, "a>b", "c"},
      {"< > | inside the text", "ECHO CMD <IN |MORE >X>ZUKIRAEX.BAT", Kind::kEcho,
       "CMD <IN |MORE >X", "ZUKIRAEX.BAT"},
      {"a pipe after the last >", "ECHO A>B|C", Kind::kEcho, "A", "B|C"},
      {"only the one delimiting blank goes", "ECHO  TWO>F", Kind::kEcho, " TWO", "F"},
      {"trailing blanks of the text kept", "ECHO A B   >F", Kind::kEcho, "A B   ", "F"},
      {"empty command part", "ECHO  ABC>F", Kind::kEcho, " ABC", "F"},
      {"no redirection", "ECHO hello world ", Kind::kEcho, "hello world ",
       std::nullopt},
      {"ECHO alone", "ECHO", Kind::kEcho, "", std::nullopt},
      {"ECHO and a blank", "ECHO ", Kind::kEcho, "", std::nullopt},
      {"ECHO with nothing but a redirection", "ECHO>F", Kind::kEcho, "", "F"},
      {"double-byte text kept", "ECHO \x83\x5C\x95\x5C>F", Kind::kEcho,
       "\x83\x5C\x95\x5C", "F"},
      {"a file name with blanks inside", "ECHO X>MY FILE", Kind::kEcho, "X", "MY FILE"},
  };
  for (const LineCase& c : cases) {
    InterpreterLine line = ParseInterpreterLine(c.command);
    EXPECT_EQ(line.kind, c.kind) << c.name;
    EXPECT_EQ(line.text, c.text) << c.name;
    EXPECT_EQ(line.target, c.target) << c.name;
  }
}

// The launch step appends ">ZUKIRAEX.BAT" to a line that holds a file name;
// whatever bytes the name holds, the script goes there.
TEST(ParseInterpreterLine, TheLastGreaterThanByteRedirectsWhateverStandsBeforeIt) {
  using Kind = InterpreterLine::Kind;
  // 0x81, 0x9F, 0xE0 and 0xFC are the ends of the CP932 lead byte ranges. A scan that skipped the
  // byte after a lead byte would pass over the real ">" and split at the earlier one, taking
  // "EVIL\x81>ZUKIRAEX.BAT" as the file name. When adding a case, the character after a \x escape
  // must not be a hex digit, or the escape would swallow it.
  const LineCase cases[] = {
      {"0x81 before >", "ECHO echo MEMO>EVIL\x81>ZUKIRAEX.BAT", Kind::kEcho,
       "echo MEMO>EVIL\x81", "ZUKIRAEX.BAT"},
      {"0x9F before >", "ECHO echo MEMO>EVIL\x9F>ZUKIRAEX.BAT", Kind::kEcho,
       "echo MEMO>EVIL\x9F", "ZUKIRAEX.BAT"},
      {"0xE0 before >", "ECHO echo MEMO>EVIL\xE0>ZUKIRAEX.BAT", Kind::kEcho,
       "echo MEMO>EVIL\xE0", "ZUKIRAEX.BAT"},
      {"0xFC before >", "ECHO echo MEMO>EVIL\xFC>ZUKIRAEX.BAT", Kind::kEcho,
       "echo MEMO>EVIL\xFC", "ZUKIRAEX.BAT"},
      {"a lead byte before a blank and >", "ECHO echo M\x81 >ZUKIRAEX.BAT", Kind::kEcho,
       "echo M\x81 ", "ZUKIRAEX.BAT"},
      {"a parent directory in the name", "ECHO echo M>../\x81>ZUKIRAEX.BAT", Kind::kEcho,
       "echo M>../\x81", "ZUKIRAEX.BAT"},
      {"a lead byte at the very end", "ECHO echo M>F\x81", Kind::kEcho, "echo M",
       "F\x81"},
      {"< in the name", "ECHO cat <X>ZUKIRAEX.BAT", Kind::kEcho, "cat <X", "ZUKIRAEX.BAT"},
      {"| in the name", "ECHO cat A|SH>ZUKIRAEX.BAT", Kind::kEcho, "cat A|SH",
       "ZUKIRAEX.BAT"},
      {"> < | together", "ECHO cat >A<B|C\x81>ZUKIRAEX.BAT", Kind::kEcho,
       "cat >A<B|C\x81", "ZUKIRAEX.BAT"},
  };
  for (const LineCase& c : cases) {
    InterpreterLine line = ParseInterpreterLine(c.command);
    EXPECT_EQ(line.kind, c.kind) << c.name;
    EXPECT_EQ(line.text, c.text) << c.name;
    EXPECT_EQ(line.target, c.target) << c.name;
  }
}

TEST(ParseInterpreterLine, UnknownCommandsAndNothing) {
  using Kind = InterpreterLine::Kind;
  // ECHO has to stand as a whole word: "ECHOX>F" is unknown although it starts with ECHO, while
  // "ECHO>F" in the first table is accepted. A redirection does not make a command known, as
  // "DIR>F" shows. An empty command has a kind of its own, kNothing, and is not reported as
  // unknown.
  const std::pair<const char*, Kind> cases[] = {
      {"DIR", Kind::kUnknown},
      {"DIR>F", Kind::kUnknown},
      {"ECHOX>F", Kind::kUnknown},
      {"ECH X", Kind::kUnknown},
      {"TYPE ZUKIRAEX.BAT", Kind::kUnknown},
      {"", Kind::kNothing},
  };
  for (const auto& [command, want] : cases) {
    // Only the kind is compared; this test leaves open what text and target hold for such a line.
    EXPECT_EQ(ParseInterpreterLine(command).kind, want) << "\"" << command << "\"";
  }
}

}  // namespace
}  // namespace zukira::platform
