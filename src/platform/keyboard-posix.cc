// The keyboard on the host: raw mode on the terminal from the start to every
// end (and no output processing on a terminal of standard output alone), the
// cursor-column query, key waits that sleep in poll(2), and the closing
// prompt's wait.
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos-posix.h"
#include "platform/signals-posix.h"

namespace zukira::platform {
namespace {

constexpr int kCursorAnswerMs = 100;
constexpr std::chrono::milliseconds kClosingDelay{100};

// Reads what waits on fd 0 without blocking; empty when nothing waits.
// Sets hung_up when the terminal has gone away.
std::string ReadWaiting(bool& hung_up) {
  std::string bytes;
  while (true) {
    pollfd p{0, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    if (p.revents & (POLLERR | POLLNVAL)) {
      hung_up = true;
      break;
    }
    char buffer[256];
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    hung_up = true;  // readable but nothing to read: the other side is gone
    break;
  }
  return bytes;
}

// Sleeps until fd 0 (when watched) or the signal pipe is readable, or for
// timeout_ms (-1: no limit).
void Sleep(bool watch_terminal, int timeout_ms) {
  pollfd fds[2];
  nfds_t count = 0;
  if (watch_terminal) fds[count++] = {0, POLLIN, 0};
  int wake = posix_signals::WakeFd();
  if (posix_signals::Pending()) return;  // it came before the pipe was there
  if (wake >= 0) fds[count++] = {wake, POLLIN, 0};
  if (count == 0) return;
  poll(fds, count, timeout_ms);
}

// Two descriptors on one terminal share its settings.
bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
         S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

}  // namespace

void SleepWhole(std::chrono::milliseconds time) {
  timespec left{static_cast<time_t>(time.count() / 1000),
                static_cast<long>(time.count() % 1000) * 1000 * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PosixDos::EnterRawMode() {
  EnterRawInput();
  // Standard output on a terminal that the raw input does not cover
  // (standard input is no terminal, or another one): its output processing
  // would turn each CR LF into CR CR LF.
  if (!stdout_console_ || output_raw_ || (raw_ && SameTerminal(0, 1))) return;
  if (!saved_output_termios_) {
    auto saved = std::make_unique<termios>();
    if (tcgetattr(1, saved.get()) != 0) return;
    saved_output_termios_ = std::move(saved);
  }
  termios raw = *saved_output_termios_;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (tcsetattr(1, TCSANOW, &raw) == 0) output_raw_ = true;
}

void PosixDos::EnterRawInput() {
  if (!stdin_console_ || raw_) return;
  if (!saved_termios_) {
    auto saved = std::make_unique<termios>();
    if (tcgetattr(0, saved.get()) != 0) return;
    saved_termios_ = std::move(saved);
  }
  termios raw = *saved_termios_;
  // No canonical input, no echo, no signals from keys (CTRL+C, CTRL+\ and
  // CTRL+S arrive as bytes), no XON/XOFF, no CR translation, no output
  // processing (the program writes its own CR LF).
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR |
                                        BRKINT | ISTRIP | INPCK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &raw) == 0) raw_ = true;
  // From now on a key at the terminal raises the attention flag at once.
  if (raw_) posix_signals::WatchTerminal(0);
}

void PosixDos::LeaveRawMode() {
  if (!raw_ && !output_raw_) return;
  Flush();
  if (raw_) {
    posix_signals::UnwatchTerminal(0);
    tcsetattr(0, TCSADRAIN, saved_termios_.get());
  }
  if (output_raw_) tcsetattr(1, TCSADRAIN, saved_output_termios_.get());
  raw_ = false;
  output_raw_ = false;
}

bool PosixDos::TakeSignal() { return posix_signals::Take(); }

std::string PosixDos::ReadTerminalBytes() {
  std::string bytes = std::move(pending_keys_);
  pending_keys_.clear();
  if (stdin_console_ && !terminal_hung_up_) {
    bytes += ReadWaiting(terminal_hung_up_);
  }
  return bytes;
}

void PosixDos::SetAttentionFlag(Flag* flag) {
  posix_signals::SetAttentionFlag(flag);
}

PosixDos::Flag& PosixDos::Attention() { return posix_signals::Attention(); }

std::pair<int, int> PosixDos::CursorPosition() {
  if (!stdin_console_ || !stdout_console_ || !raw_) return {1, 1};
  WriteStdout("\x1b[6n");
  Flush();
  std::string got;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::optional<CursorAnswer> answer;
  while (true) {
    got += ReadWaiting(terminal_hung_up_);
    answer = TakeCursorAnswer(got);
    if (answer || terminal_hung_up_) break;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsed = (now.tv_sec - start.tv_sec) * 1000 +
                   (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= kCursorAnswerMs) break;
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, static_cast<int>(kCursorAnswerMs - elapsed));
  }
  // Whatever came with the answer was typed: it waits for the key reader.
  if (!answer) {
    pending_keys_ += got;
  } else {
    pending_keys_ += answer->keys;
    screen_column_ = std::clamp(answer->column, 1, kScreenColumns + 1);
  }
  if (!pending_keys_.empty()) Attention() = 1;
  if (!answer) return {1, 1};
  return {answer->row, answer->column};
}

std::vector<KeyStroke> PosixDos::ReadKeyboard() {
  // Lowered before looking: whatever arrives from now on raises it again.
  Attention() = 0;
  std::vector<KeyStroke> strokes;
  if (TakeSignal()) strokes.push_back({KeyRole::kSignal, {}});
  bool was_hung_up = terminal_hung_up_;
  std::string bytes = ReadTerminalBytes();
  if (!bytes.empty()) {
    for (auto& stroke : decoder_.Decode(bytes)) strokes.push_back(std::move(stroke));
  }
  if (terminal_hung_up_ && !was_hung_up) {
    strokes.push_back({KeyRole::kSignal, {}});  // a hang-up breaks like SIGHUP
  }
  return strokes;
}

void PosixDos::WaitKeyboard() {
  Flush();
  if (posix_signals::Pending() || !pending_keys_.empty()) return;
  Sleep(stdin_console_ && !terminal_hung_up_, -1);
}

void PosixDos::FlushKeyboard() {
  pending_keys_.clear();
  decoder_.Reset();
  if (stdin_console_ && !terminal_hung_up_) {
    tcflush(0, TCIFLUSH);
    ReadWaiting(terminal_hung_up_);
  }
}

ClosingWait PosixDos::FlushAndWaitKey() {
  Flush();
  // The whole delay first: what is typed before its end is dropped.
  sleep_(kClosingDelay);
  FlushKeyboard();
  while (true) {
    if (TakeSignal()) return ClosingWait::kSignal;
    if (!stdin_console_ || terminal_hung_up_) return ClosingWait::kEndOfInput;
    std::string bytes = ReadWaiting(terminal_hung_up_);
    for (const KeyStroke& stroke : decoder_.Decode(bytes)) {
      // STOP, CTRL+C and CTRL+S do not end this wait.
      if (stroke.role == KeyRole::kPlain || stroke.role == KeyRole::kCtrlCopy) {
        return ClosingWait::kKey;
      }
    }
    if (terminal_hung_up_) return ClosingWait::kEndOfInput;
    Sleep(true, -1);
  }
}

StdinByte PosixDos::ReadStdin() {
  Flush();
  // A signal that came after the last break check must not be left behind a
  // read that blocks: the read waits only until input or a signal is there.
  pollfd fds[2] = {{0, POLLIN, 0}, {posix_signals::WakeFd(), POLLIN, 0}};
  nfds_t count = posix_signals::WakeFd() >= 0 ? 2 : 1;
  if (posix_signals::Pending() || poll(fds, count, -1) < 0 ||
      (count == 2 && (fds[1].revents & POLLIN) != 0)) {
    return {StdinByte::Kind::kInterrupted, 0};
  }
  unsigned char byte = 0;
  ssize_t n = read(0, &byte, 1);
  if (n == 1) return {StdinByte::Kind::kByte, byte};
  if (n < 0 && errno == EINTR) return {StdinByte::Kind::kInterrupted, 0};
  return {StdinByte::Kind::kEnd, 0};
}

}  // namespace zukira::platform
