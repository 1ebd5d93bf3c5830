// The keyboard interrupt of the host: a key that arrives at a watched
// terminal raises the attention flag by itself, with no look at the terminal,
// and unwatching gives the terminal's flags and owner back as they were.
#include "platform/signals-posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zukira::platform {
namespace {

using namespace std::chrono_literals;

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) slave_ = open(name, O_RDWR | O_NOCTTY);
    // Keys one by one, as the program sets its terminal.
    termios raw{};
    if (slave_ >= 0 && tcgetattr(slave_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(slave_, TCSANOW, &raw);
    }
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  int terminal() const { return slave_; }
  void Type(const char* key) { ASSERT_EQ(write(master_, key, 1), 1); }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// True when the flag is raised within the time given.
bool RaisedWithin(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (posix_signals::Attention() == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(HostAttention, KeyAtAWatchedTerminalRaisesTheFlagAndOnlyThen) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  int flags = fcntl(pty.terminal(), F_GETFL);
  int owner = fcntl(pty.terminal(), F_GETOWN);
  Dos::Flag& attention = posix_signals::Attention();

  posix_signals::WatchTerminal(pty.terminal());
  EXPECT_NE(attention, 0) << "keys typed before the watch are looked for";
  attention = 0;
  EXPECT_FALSE(RaisedWithin(50ms)) << "raised with nothing typed";
  pty.Type("k");
  EXPECT_TRUE(RaisedWithin(5000ms)) << "a key raised nothing";

  posix_signals::UnwatchTerminal(pty.terminal());
  EXPECT_EQ(fcntl(pty.terminal(), F_GETFL), flags);
  EXPECT_EQ(fcntl(pty.terminal(), F_GETOWN), owner);
  attention = 0;
  pty.Type("j");
  EXPECT_FALSE(RaisedWithin(100ms)) << "an unwatched terminal raised the flag";
}

}  // namespace
}  // namespace zukira::platform
