// The keyboard interrupt of the host: a key that arrives at a watched
// terminal raises the attention flag by itself, with no look at the terminal,
// and unwatching gives the terminal's flags and owner back as they were.
#include "platform/signals-posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "support/pseudo_terminal.h"

namespace zukira::platform {
namespace {

using namespace std::chrono_literals;

using test::PseudoTerminal;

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
