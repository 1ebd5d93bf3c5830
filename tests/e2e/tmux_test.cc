// The screen in a real terminal emulator (tmux, read back with capture-pane):
// characters that the terminal draws in another number of columns than the
// PC-9801 gives them still leave every later character where the 80-column
// screen model puts it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/tmux.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Cp;

TEST(TmuxScreen, AmbiguousWidthCharactersKeepTheScreenOnTheModel) {
  std::optional<std::string> tmux = FindHostProgram("tmux");
  if (!tmux) {
    GTEST_SKIP() << "tmux is not installed: this test of the screen in a terminal "
                    "emulator needs it (tools/install-deps installs it)";
  }
  TempDir dir;
  // Each entry is echoed with one blank in front of it. The PC-9801 gives
  // every double-byte character two columns; tmux draws ○, ×, →, α, β and ─
  // in one, 表 in two.
  std::string circles;
  for (int i = 0; i < 50; ++i) circles += Cp(u8"○");
  dir.Write("cfg/ZUKIRA.CFG", Cp(u8"○○○,x\r\nαβ─→×,z\r\n表○表,w\r\n") + circles + ",y\r\n");
  Tmux server(*tmux, dir);
  std::vector<std::string> rows = server.Screen(
      std::string("exec '") + ZUKIRA_PROGRAM + "' 'memo.txt /BAT'",
      {"ZUKIRA=" + (dir / "cfg"), "LANG=C.UTF-8"});

  std::string circles_wrapped = " ";
  for (int i = 0; i < 39; ++i) circles_wrapped += Utf8(u8"○ ");
  circles_wrapped.pop_back();  // capture-pane leaves out the blanks at the end
  std::string circles_rest;
  for (int i = 0; i < 11; ++i) circles_rest += Utf8(u8"○ ");
  // A blank where the model's second column of each character stands; a
  // line of 39 circles fills columns 2 to 79, and the 40th, which does not
  // fit in column 80, begins the next line.
  const std::vector<std::string> want = {
      Utf8(u8" ○ ○ ○ ,x"),
      Utf8(u8" α β ─ → × ,z"),
      Utf8(u8" 表○ 表,w"),
      circles_wrapped,
      circles_rest + ",y",
  };
  std::size_t first = 0;
  while (first < rows.size() && !rows[first].starts_with(Utf8(u8" ○"))) ++first;
  ASSERT_LT(first + want.size(), rows.size() + 1) << "screen:\n"
                                                  << ::testing::PrintToString(rows);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rows[first + i], want[i]) << "row " << first + i + 1;
  }
}

}  // namespace
}  // namespace zukira::e2e
