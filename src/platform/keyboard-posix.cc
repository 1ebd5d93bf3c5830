// The keyboard on the host: raw mode on the terminal from the start to every
// end (and no output processing on a terminal of standard output alone), the
// cursor-column query and its late answer, key waits that sleep in poll(2),
// the closing prompt's wait, and the keys that the run leaves unread given
// back to the terminal.
#include <poll.h>
#include <sys/ioctl.h>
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
// How long after the query an answer that did not come in time is still
// awaited before the run ends (a slow link answers after some hundreds of
// milliseconds): it is read and dropped, never left for the next program.
constexpr int kLateAnswerMs = 1000;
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

// Whether the settings act on the byte themselves, so that given back it
// would not reach the reader as typed: a signal (INTR, QUIT, SUSP), the end
// of input (EOF), the next byte taken literally (LNEXT).
bool ActedOn(const termios& settings, char c) {
  auto is = [&](int index) {
    return settings.c_cc[index] != _POSIX_VDISABLE && static_cast<cc_t>(c) == settings.c_cc[index];
  };
  return ((settings.c_lflag & ISIG) != 0 && (is(VINTR) || is(VQUIT) || is(VSUSP))) ||
         ((settings.c_lflag & ICANON) != 0 && is(VEOF)) ||
         ((settings.c_lflag & IEXTEN) != 0 && is(VLNEXT));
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
  std::string bytes;
  if (stdin_console_ && !terminal_hung_up_) bytes = ReadWaiting(terminal_hung_up_);
  if (answer_owed_) bytes = DropLateAnswer(std::move(bytes));
  std::string keys = std::move(pending_keys_);
  pending_keys_.clear();
  return keys + bytes;
}

int PosixDos::MsSinceQuery() const {
  auto spent = std::chrono::steady_clock::now() - asked_at_;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
}

int PosixDos::LateAnswerMsLeft() const { return std::max(0, kLateAnswerMs - MsSinceQuery()); }

std::string PosixDos::DropLateAnswer(std::string bytes) {
  bytes.insert(0, held_answer_);
  held_answer_.clear();
  if (std::optional<CursorAnswer> answer = TakeCursorAnswer(bytes)) {
    answer_owed_ = false;
    return std::move(answer->keys);
  }
  if (LateAnswerMsLeft() == 0) {
    answer_owed_ = false;  // it will not come now: what was held is keys
    return bytes;
  }
  std::size_t begins = CursorAnswerBeginsAt(bytes);
  if (begins != std::string::npos) {
    held_answer_ = bytes.substr(begins);
    bytes.resize(begins);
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
  asked_at_ = std::chrono::steady_clock::now();
  std::string got;
  std::optional<CursorAnswer> answer;
  while (true) {
    got += ReadWaiting(terminal_hung_up_);
    answer = TakeCursorAnswer(got);
    if (answer || terminal_hung_up_) break;
    int left = kCursorAnswerMs - MsSinceQuery();
    if (left <= 0) break;
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, left);
  }
  // Whatever came with the answer was typed: it waits for the key reader.
  if (answer) {
    pending_keys_ += answer->keys;
    screen_column_ = std::clamp(answer->column, 1, kScreenColumns + 1);
  } else {
    answer_owed_ = !terminal_hung_up_;
    pending_keys_ += answer_owed_ ? DropLateAnswer(std::move(got)) : got;
  }
  if (!pending_keys_.empty()) Attention() = 1;
  if (!answer) return {1, 1};
  return {answer->row, answer->column};
}

std::vector<KeyStroke> PosixDos::ReadKeyboard() {
  // Lowered before looking: whatever arrives from now on raises it again.
  Attention() = 0;
  std::vector<KeyStroke> strokes = std::move(left_strokes_);
  left_strokes_.clear();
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
  if (posix_signals::Pending() || !pending_keys_.empty() || !left_strokes_.empty()) return;
  // What may begin a late answer waits for its rest only while it may come.
  Sleep(stdin_console_ && !terminal_hung_up_, held_answer_.empty() ? -1 : LateAnswerMsLeft());
}

void PosixDos::FlushKeyboard() {
  pending_keys_.clear();
  left_strokes_.clear();
  decoder_.Reset();
  if (stdin_console_ && !terminal_hung_up_) {
    tcflush(0, TCIFLUSH);
    std::string flushed = ReadWaiting(terminal_hung_up_);
    // A late answer among them goes with them, and is owed no longer.
    if (answer_owed_ && TakeCursorAnswer(held_answer_ + flushed)) {
      answer_owed_ = false;
      held_answer_.clear();
    }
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
    std::vector<KeyStroke> strokes = decoder_.Decode(ReadTerminalBytes());
    for (auto stroke = strokes.begin(); stroke != strokes.end(); ++stroke) {
      // STOP, CTRL+C and CTRL+S do not end this wait.
      if (stroke->role == KeyRole::kPlain || stroke->role == KeyRole::kCtrlCopy) {
        // What was typed after the key is for the next read.
        left_strokes_.assign(stroke + 1, strokes.end());
        return ClosingWait::kKey;
      }
    }
    if (terminal_hung_up_) return ClosingWait::kEndOfInput;
    Sleep(true, held_answer_.empty() ? -1 : LateAnswerMsLeft());
  }
}

std::vector<KeyStroke> PosixDos::ReadLastKeys() {
  // Only while the program holds the terminal: afterwards its bytes are
  // whoever reads it next.
  if (!raw_) return {};
  // An answer still owed is awaited, so that it is read and dropped here
  // rather than left for the next program; what the screen shows is shown
  // first.
  Flush();
  while (answer_owed_ && !terminal_hung_up_) {
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, LateAnswerMsLeft());
    pending_keys_ = ReadTerminalBytes();
  }
  return ReadKeyboard();
}

void PosixDos::GiveBackKeys(std::string_view typed) {
  // Only to the terminal that they were read from, and with its settings as
  // found, so that the shell reads them as typed.
  if (!stdin_console_ || raw_ || !saved_termios_ || terminal_hung_up_) return;
  for (char c : typed) {
    if (ActedOn(*saved_termios_, c)) continue;
    // TIOCSTI types into the terminal as its user would: where the kernel
    // does not allow it (it lets one process type into another's terminal),
    // the keys are lost.
    if (ioctl(0, TIOCSTI, &c) != 0) return;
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
