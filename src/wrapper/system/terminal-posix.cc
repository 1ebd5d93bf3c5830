#include "wrapper/system/terminal-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/utf8.h"
#include "wrapper/system/signals-posix.h"

namespace zukira::wrapper {
namespace {

// The next byte of a key, when it comes within a moment: the rest of an
// escape sequence or of a character arrives with its first byte.
int NextByteOfKey(int fd) {
  pollfd ready{fd, POLLIN, 0};
  unsigned char byte = 0;
  if (poll(&ready, 1, 20) != 1 || read(fd, &byte, 1) != 1) return -1;
  return byte;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

bool InForeground(int fd) {
  // tcgetpgrp fails on a terminal that is not this process's controlling
  // terminal: no job control stands between the run and it.
  pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

std::optional<TerminalSettings> TerminalSettings::Take(int fd) {
  TerminalSettings taken;
  if (tcgetattr(fd, &taken.settings_) != 0) return std::nullopt;
  taken.fd_ = fd;
  taken.flags_ = fcntl(fd, F_GETFL);
  taken.owner_ = fcntl(fd, F_GETOWN);
  return taken;
}

bool TerminalSettings::PutBack() const {
  bool differed = false;
  termios now{};
  if (tcgetattr(fd_, &now) == 0 && !SameSettings(now, settings_)) {
    differed = true;
    tcsetattr(fd_, TCSANOW, &settings_);
  }
  int flags = fcntl(fd_, F_GETFL);
  if (flags_ >= 0 && flags >= 0 && flags != flags_) {
    differed = true;
    fcntl(fd_, F_SETFL, flags_);
  }
  if (fcntl(fd_, F_GETOWN) != owner_) {
    differed = true;
    fcntl(fd_, F_SETOWN, owner_);
  }
  return differed;
}

void WaitForOneKey(int fd, const std::function<void()>& prompt) {
  std::optional<TerminalSettings> found = TerminalSettings::Take(fd);
  termios keys{};
  if (!found || tcgetattr(fd, &keys) != 0) {
    prompt();
    return;
  }
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  keys.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &keys);
  prompt();
  pollfd ready{fd, POLLIN, 0};
  unsigned char first = 0;
  // A signal (EINTR) or a hang-up ends the wait as a key does, and so does a
  // break that came before the wait began: the break signals are held from
  // the look at the record until the wait, which lets them in.
  const sigset_t breaks = signals::Breaks();
  sigset_t found_mask;
  sigprocmask(SIG_BLOCK, &breaks, &found_mask);
  const bool ready_now = !signals::Interrupted() && ppoll(&ready, 1, nullptr, &found_mask) == 1;
  sigprocmask(SIG_SETMASK, &found_mask, nullptr);
  if (ready_now && (ready.revents & POLLIN) != 0 && read(fd, &first, 1) == 1) {
    if (first == 0x1B) {
      // ESC [ or ESC O and what follows up to the final byte; ESC and one
      // character (a key with Alt).
      int next = NextByteOfKey(fd);
      if (next == 'O') {
        NextByteOfKey(fd);
      } else if (next == '[') {
        for (int b = NextByteOfKey(fd); b >= 0 && !(b >= 0x40 && b <= 0x7E);) {
          b = NextByteOfKey(fd);
        }
      }
    } else {
      // The rest of a character, as many bytes as its first byte's high
      // bits say.
      const std::size_t length =
          platform::utf8::SequenceLength(first, platform::utf8::Strictness::kLeadBits);
      for (std::size_t i = 1; i < length && NextByteOfKey(fd) >= 0; ++i) {
      }
    }
  }
  found->PutBack();
}

}  // namespace zukira::wrapper
