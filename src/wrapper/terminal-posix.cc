/*
 * Takes a snapshot of a terminal's state and later puts back only the parts that differ from it.
 * Take fills the object that PutBack compares with the live descriptor, in three independent
 * steps: settings, status flags, owner.
 */
#include "wrapper/terminal-posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace zukira::wrapper {
namespace {

bool SameSettings(const termios& a, const termios& b) {
  // Compared field by field, since padding in the structure could differ between equal settings.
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
  // When the settings cannot be read they are left alone, but the flags and owner are still
  // compared.
  if (tcgetattr(fd_, &now) == 0 && !SameSettings(now, settings_)) {
    differed = true;
    tcsetattr(fd_, TCSANOW, &settings_);
  }
  int flags = fcntl(fd_, F_GETFL);
  // A negative value is a failed F_GETFL, then or now, and must not be written back as flags.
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

}  // namespace zukira::wrapper
