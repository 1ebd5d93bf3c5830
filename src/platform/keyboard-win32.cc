// The keyboard on the Windows console: the console's modes from the start to
// every end, key waits that block in WaitForMultipleObjects, and the closing
// prompt's wait.
#include <algorithm>

#include "platform/dos-win32.h"
#include "platform/host_rules-win32.h"

namespace zukira::platform {
namespace {

constexpr std::chrono::milliseconds kClosingDelay{100};

// A key that gives no character but that a terminal would send as an escape
// sequence: the arrows and the keys above them.
const char* SequenceOf(WORD virtual_key) {
  switch (virtual_key) {
    case VK_UP: return "\x1b[A";
    case VK_DOWN: return "\x1b[B";
    case VK_RIGHT: return "\x1b[C";
    case VK_LEFT: return "\x1b[D";
    case VK_HOME: return "\x1b[H";
    case VK_END: return "\x1b[F";
    case VK_INSERT: return "\x1b[2~";
    case VK_DELETE: return "\x1b[3~";
    case VK_PRIOR: return "\x1b[5~";
    case VK_NEXT: return "\x1b[6~";
    default: return nullptr;
  }
}

}  // namespace

void SleepWhole(std::chrono::milliseconds time) {
  Sleep(static_cast<DWORD>(time.count()));
}

void WindowsDos::EnterRawMode() {
  if (raw_) return;
  if (stdin_console_) {
    // No processed input (CTRL+C arrives as a key), no line input, no echo;
    // the user's choices about quick edit and insert stay.
    DWORD mode = saved_input_mode_ &
                 (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
    if (saved_input_mode_ & ENABLE_QUICK_EDIT_MODE) mode |= ENABLE_EXTENDED_FLAGS;
    SetConsoleMode(in_, mode);
    // From now on a key at the console raises the attention flag at once.
    windows_signals::WatchInput(in_);
  }
  if (stdout_console_) {
    // The program's own CR LF are the line ends: the console does not wrap
    // at its right edge.
    SetConsoleMode(out_handle_, ENABLE_PROCESSED_OUTPUT);
  }
  raw_ = stdin_console_ || stdout_console_;
}

void WindowsDos::LeaveRawMode() {
  if (!raw_) return;
  Flush();
  if (stdin_console_) SetConsoleMode(in_, saved_input_mode_);
  if (stdout_console_) SetConsoleMode(out_handle_, saved_output_mode_);
  raw_ = false;
}

void WindowsDos::SetAttentionFlag(Flag* flag) { windows_signals::SetAttentionFlag(flag); }

WindowsDos::Flag& WindowsDos::Attention() { return windows_signals::Attention(); }

std::pair<int, int> WindowsDos::CursorPosition() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!stdout_console_ || GetConsoleScreenBufferInfo(out_handle_, &info) == 0) {
    return {1, 1};
  }
  int row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
  int column = info.dwCursorPosition.X + 1;
  return {std::max(row, 1), column};
}

std::vector<KeyStroke> WindowsDos::ReadConsoleKeys() {
  std::vector<KeyStroke> strokes;
  if (!stdin_console_) return strokes;
  while (true) {
    DWORD waiting = 0;
    if (GetNumberOfConsoleInputEvents(in_, &waiting) == 0 || waiting == 0) break;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (ReadConsoleInputW(in_, records, 64, &got) == 0 || got == 0) break;
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      if (!key.bKeyDown) continue;
      wchar_t c = key.uChar.UnicodeChar;
      std::string bytes;
      if (c == 0) {
        if (key.wVirtualKeyCode == VK_CANCEL) {
          strokes.push_back({KeyRole::kStop, {}});  // CTRL+BREAK as a key
          continue;
        }
        const char* sequence = SequenceOf(key.wVirtualKeyCode);
        if (sequence == nullptr) continue;  // a shift key and the like
        bytes = sequence;
      } else if (c >= 0xD800 && c <= 0xDBFF) {
        high_surrogate_ = c;
        continue;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        if (high_surrogate_ == 0) continue;
        wchar_t pair[2] = {high_surrogate_, c};
        high_surrogate_ = 0;
        bytes = win::Utf8FromWide(std::wstring_view(pair, 2));
      } else {
        bytes = win::Utf8FromWide(std::wstring_view(&c, 1));
      }
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) {
        // One key per call: an Esc key is not the start of a sequence.
        for (auto& stroke : decoder_.Decode(bytes)) strokes.push_back(std::move(stroke));
      }
    }
  }
  windows_signals::Rearm();
  return strokes;
}

std::vector<KeyStroke> WindowsDos::ReadKeyboard() {
  // Lowered before looking: whatever arrives from now on raises it again.
  Attention() = 0;
  std::vector<KeyStroke> strokes;
  if (windows_signals::TakeSignal()) strokes.push_back({KeyRole::kSignal, {}});
  if (windows_signals::TakeCtrlC()) strokes.push_back({KeyRole::kCtrlC, {}});
  if (windows_signals::TakeStop()) strokes.push_back({KeyRole::kStop, {}});
  for (auto& stroke : ReadConsoleKeys()) strokes.push_back(std::move(stroke));
  return strokes;
}

void WindowsDos::WaitKeyboard() {
  Flush();
  if (windows_signals::Pending()) return;
  HANDLE handles[2] = {windows_signals::WakeEvent(), in_};
  DWORD count = stdin_console_ ? 2 : 1;
  WaitForMultipleObjects(count, handles, FALSE, INFINITE);
}

void WindowsDos::FlushKeyboard() {
  decoder_.Reset();
  high_surrogate_ = 0;
  if (stdin_console_) {
    FlushConsoleInputBuffer(in_);
    windows_signals::Rearm();
  }
}

ClosingWait WindowsDos::FlushAndWaitKey() {
  Flush();
  // The whole delay first: what is typed before its end is dropped.
  sleep_(kClosingDelay);
  FlushKeyboard();
  while (true) {
    if (windows_signals::TakeSignal()) return ClosingWait::kSignal;
    // CTRL+C and STOP do not end this wait.
    windows_signals::TakeCtrlC();
    windows_signals::TakeStop();
    if (!stdin_console_) return ClosingWait::kEndOfInput;
    for (const KeyStroke& stroke : ReadConsoleKeys()) {
      // STOP, CTRL+C and CTRL+S do not end this wait.
      if (stroke.role == KeyRole::kPlain || stroke.role == KeyRole::kCtrlCopy) {
        return ClosingWait::kKey;
      }
    }
    HANDLE handles[2] = {windows_signals::WakeEvent(), in_};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_FAILED) {
      return ClosingWait::kEndOfInput;
    }
  }
}

StdinByte WindowsDos::ReadStdin() {
  Flush();
  if (windows_signals::Pending()) return {StdinByte::Kind::kInterrupted, 0};
  if (in_ == nullptr || in_ == INVALID_HANDLE_VALUE) return {StdinByte::Kind::kEnd, 0};
  unsigned char byte = 0;
  DWORD n = 0;
  if (ReadFile(in_, &byte, 1, &n, nullptr) != 0 && n == 1) {
    return {StdinByte::Kind::kByte, byte};
  }
  if (windows_signals::Pending()) return {StdinByte::Kind::kInterrupted, 0};
  return {StdinByte::Kind::kEnd, 0};
}

}  // namespace zukira::platform
