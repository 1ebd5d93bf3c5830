// The closing prompt's wait on a terminal: the whole delay of 100 ms first,
// then the keys typed so far are dropped, and the first plain key ends the
// wait. The host runs in a child process whose terminal is a pseudo-terminal;
// its delay is the test's own, so that a key typed within it is typed there
// whatever the load on the machine.
#include "platform/dos-posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "support/pseudo_terminal.h"

namespace zukira::platform {
namespace {

using namespace std::chrono_literals;

using test::PseudoTerminal;

// True when done() holds within the time given.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The host's closing wait in this child process, on the terminal given. Its
// delay tells the parent how long it is and goes on when the parent says so.
[[noreturn]] void RunClosingWait(PseudoTerminal& pty, int to_parent, int to_child) {
  setsid();
  dup2(pty.terminal(), 0);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  pty.HangUp();  // the master is the parent's
  char name[] = "zukira";
  char* argv[] = {name, nullptr};
  PosixDos dos(1, argv, [&](std::chrono::milliseconds delay) {
    int ms = static_cast<int>(delay.count());
    char go = 0;
    if (write(to_parent, &ms, sizeof ms) != sizeof ms || read(to_child, &go, 1) != 1) _exit(90);
  });
  dos.InstallKeyboardHandler();
  _exit(10 + static_cast<int>(dos.FlushAndWaitKey()));
}

enum class After { kKey, kSignal, kHangUp };

struct Case {
  const char* label;
  std::string_view within;  // typed within the delay
  After after;              // once those keys are dropped
  ClosingWait want;
};

constexpr Case kCases[] = {
    {"a key within the delay is dropped: a signal ends the wait", "x", After::kSignal,
     ClosingWait::kSignal},
    {"keys and a break within the delay are dropped too", "\x03xyz", After::kSignal,
     ClosingWait::kSignal},
    {"a plain key after the delay ends it", "x", After::kKey, ClosingWait::kKey},
    {"a terminal that hangs up ends it", "x", After::kHangUp, ClosingWait::kEndOfInput},
};

TEST(HostClosingWait, DropsTheKeysTypedWithinItsDelayAndTakesTheNext) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    int to_parent[2];
    int to_child[2];
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(to_child), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(to_parent[0]);
      close(to_child[1]);
      RunClosingWait(pty, to_parent[1], to_child[0]);
    }
    close(to_parent[1]);
    close(to_child[0]);

    std::optional<int> status;
    auto ended = [&] {
      int s = 0;
      if (!status && waitpid(pid, &s, WNOHANG) == pid) status = s;
      return status.has_value();
    };
    int delay_ms = 0;
    bool in_delay = read(to_parent[0], &delay_ms, sizeof delay_ms) == sizeof delay_ms;
    EXPECT_TRUE(in_delay) << "the wait did not reach its delay";
    if (in_delay) {
      EXPECT_EQ(delay_ms, 100);
      // Nothing reads the terminal within the delay: every key typed stays.
      pty.Type(c.within);
      EXPECT_TRUE(Within(10s, [&] { return pty.Unread() == static_cast<int>(c.within.size()); }));
      EXPECT_EQ(write(to_child[1], "g", 1), 1);
      // They go when the delay is over, and only then.
      EXPECT_TRUE(Within(10s, [&] { return pty.Unread() == 0 || ended(); }));
      switch (c.after) {
        case After::kKey: pty.Type("k"); break;
        case After::kSignal: kill(pid, SIGTERM); break;
        case After::kHangUp: pty.HangUp(); break;
      }
    }
    if (!Within(10s, ended)) {
      ADD_FAILURE() << "the wait did not end";
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    } else {
      ASSERT_TRUE(WIFEXITED(*status));
      EXPECT_EQ(WEXITSTATUS(*status), 10 + static_cast<int>(c.want));
    }
    close(to_parent[0]);
    close(to_child[1]);
  }
}

}  // namespace
}  // namespace zukira::platform
