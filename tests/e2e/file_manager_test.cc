// zukira as the opener of a real file manager (vifm), in a real terminal
// (tmux): the manager opens a file through `zukira --pause`, the command's
// output and the program's screen stay in sight until a key is pressed, and
// the terminal's settings are as they were once the manager has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/tmux.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Lines;

TEST(FileManager, VifmOpensAFileThroughZukiraPauseAndGetsTheTerminalBack) {
  std::optional<std::string> tmux = FindHostProgram("tmux");
  std::optional<std::string> vifm = FindHostProgram("vifm");
  if (!tmux || !vifm) {
    GTEST_SKIP() << "tmux or vifm is not installed: this test drives vifm in tmux "
                    "(tools/install-deps installs both)";
  }
  TempDir dir;
  dir.Write("work/memo.txt", "a memo\n");
  // A command that shows what it got and fails, as a viewer that cannot
  // show a file does.
  const std::string fail = dir.Write("bin/fail", "#!/bin/sh\necho \"fail saw $1\"\nexit 3\n");
  chmod(fail.c_str(), 0755);
  dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO," + fail}));
  // vifm's own configuration: every file opens through zukira.
  dir.Write("vifm/vifmrc", std::string("filetype * ") + ZUKIRA_WRAPPER + " --pause -- %f\n");
  Tmux server(*tmux, dir);
  server.Start("stty -g > ../before; vifm .; stty -g > ../after; echo MANAGER-ENDED",
               {"HOME=" + dir.path(), "VIFM=" + (dir / "vifm"), "ZUKIRA=" + (dir / "cfg"),
                "TMPDIR=" + dir.Mkdir("tmp"), "LANG=C.UTF-8"},
               dir / "work");
  ASSERT_TRUE(server.WaitFor("memo.txt")) << server.Pane();
  // The cursor to memo.txt, and open it.
  server.Keys({"/memo", "Enter"});
  server.Keys({"l"});
  ASSERT_TRUE(server.WaitFor("zukira: press a key to return")) << server.Pane();
  std::string pane = server.Pane();
  EXPECT_NE(pane.find("fail saw memo.txt"), std::string::npos) << pane;
  EXPECT_NE(pane.find(Utf8(u8"[発見/MEMO]")), std::string::npos) << pane;
  EXPECT_NE(pane.find("zukira: the command ended with status 3"), std::string::npos) << pane;
  // The pause holds: the manager has not taken the terminal back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.Pane(), pane);
  server.Keys({"x"});
  // vifm waits on its own after a command that failed.
  ASSERT_TRUE(server.WaitFor("Press return")) << server.Pane();
  server.Keys({"Enter"});
  // vifm's list again, with the file's size.
  ASSERT_TRUE(server.WaitFor("7 B")) << server.Pane();
  server.Keys({":q", "Enter"});
  ASSERT_TRUE(server.WaitFor("MANAGER-ENDED")) << server.Pane();
  std::optional<std::string> before = ReadFile(dir / "before");
  ASSERT_TRUE(before && !before->empty());
  EXPECT_EQ(ReadFile(dir / "after"), before) << "stty -g differs after the run";
}

}  // namespace
}  // namespace zukira::e2e
