// What a hostile file name or configuration can do when the program runs on
// a terminal: no byte of it reaches the terminal as a control sequence, and
// no file but the launch script appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Readable;

// The screen without the sequences that the program itself sends: the
// cursor query and the cursor moves to a column.
std::string WithoutOwnSequences(const std::string& screen) {
  return std::regex_replace(screen, std::regex("\x1b\\[(6n|[0-9]+G)"), "");
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A run on the terminal from dir/work with the argument given, ZUKIRA
// naming dir/cfg, which holds the table; it ends by itself.
Result RunInWork(const TempDir& dir, std::string_view table, const std::string& argument) {
  dir.Write("cfg/ZUKIRA.CFG", table);
  Options options = OptionsIn(dir, {argument}, {{"ZUKIRA", dir / "cfg"}});
  options.cwd = dir / "work";
  PtySession session(options);
  Result result = session.Wait();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  return result;
}

// The screen of the run without the program's own sequences, in which no
// ESC, BEL or C1 CSI may stand.
std::string ScreenWithoutControls(const Result& result) {
  std::string screen = WithoutOwnSequences(result.out);
  EXPECT_EQ(screen.find('\x1b'), std::string::npos) << Readable(result.out);
  EXPECT_EQ(screen.find('\x07'), std::string::npos) << Readable(result.out);
  EXPECT_EQ(screen.find("\xc2\x9b"), std::string::npos) << Readable(result.out);
  return screen;
}

TEST(PtySafety, HostileNamesSendNoControlSequenceToTheTerminal) {
  struct Case {
    const char* label;
    std::string name;  // one argument, the switch included
  };
  const std::vector<Case> cases = {
      {"title and clear, a lead byte before the switch",
       "\x1b]0;OWNED\x07\x1b[2Jmemo\x81/bat"},
      {"title and clear", "\x1b]0;OWNED\x07\x1b[2Jmemo /bat"},
      {"colours and a bell", "\x1b[31mred\x1b[0m\x07.txt /bat"},
      {"a C1 CSI in UTF-8 and a lone C1 byte", "\xc2\x9b" "2J\x9b" "2Jx /bat"},
      {"a line feed and a redirection", "memo>PWNED\nx /bat"},
  };
  // The script written, and the script that cannot be written (a directory
  // stands in its place), so that the built-in interpreter speaks.
  for (bool script_blocked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (script_blocked ? ", script blocked" : ""));
      TempDir dir;
      std::string work = dir.Mkdir("work");
      if (script_blocked) dir.Mkdir("work/ZUKIRAEX.BAT");
      Result result = RunInWork(dir, "!OTHER!,echo\r\n", c.name);
      std::string screen = ScreenWithoutControls(result);
      if (script_blocked) {
        EXPECT_NE(screen.find("File creation error\r\n"), std::string::npos)
            << Readable(result.out);
      }
      EXPECT_EQ(NamesIn(work), std::vector<std::string>{"ZUKIRAEX.BAT"});
      EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"cfg", "work"}));
    }
  }
}

// A command whose line holds a LF CR: the built-in interpreter's line ends at
// that CR, before the redirection, so it echoes the command's bytes to the
// terminal itself. They come through the screen route too.
TEST(PtySafety, ControlBytesOfTheConfigurationEchoedByTheInterpreterAreShownAsPictures) {
  TempDir dir;
  std::string work = dir.Mkdir("work");
  Result result = RunInWork(dir, "MEMO,ab\x1b[7m\x07\n\rX\r\n", "memo.txt /BAT");
  std::string screen = ScreenWithoutControls(result);
  // The launch line on the screen, then the interpreter's echo of it.
  std::string pictures = Utf8(u8"ab\u241b[7m\u2407");
  std::size_t launch = screen.find(pictures);
  ASSERT_NE(launch, std::string::npos) << Readable(result.out);
  EXPECT_NE(screen.find(pictures, launch + pictures.size()), std::string::npos)
      << Readable(result.out);
  EXPECT_TRUE(NamesIn(work).empty());
}

}  // namespace
}  // namespace zukira::e2e
