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
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Cp;

// A tmux server of the test's own, its socket in the test's directory.
class Tmux {
 public:
  Tmux(std::string tmux, const TempDir& dir) : tmux_(std::move(tmux)), dir_(dir) {
    conf_ = dir.Write("tmux.conf", "set -g remain-on-exit on\n");
  }
  ~Tmux() { Run({"kill-server"}); }

  Result Run(std::vector<std::string> args) const {
    Options options = OptionsIn(dir_);
    options.program = tmux_;
    options.args = {"-L", "zukira", "-f", conf_};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env["TMUX_TMPDIR"] = dir_.path();
    options.timeout_ms = 5000;
    return RunPiped(options);
  }

  // Runs the command in a pane of 80 columns and 25 lines, waits for its
  // end, and gives the pane's rows.
  std::vector<std::string> Screen(const std::string& command,
                                  const std::vector<std::string>& variables) const {
    std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25"};
    for (const std::string& variable : variables) {
      args.push_back("-e");
      args.push_back(variable);
    }
    args.push_back(command);
    Result started = Run(args);
    EXPECT_EQ(started.status, 0) << started.err;
    for (int i = 0; i < 100; ++i) {
      if (Run({"display", "-p", "#{pane_dead}"}).out == "1\n") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> rows;
    std::istringstream captured(Run({"capture-pane", "-p"}).out);
    for (std::string row; std::getline(captured, row);) rows.push_back(row);
    return rows;
  }

 private:
  std::string tmux_;
  const TempDir& dir_;
  std::string conf_;
};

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
