// The keyboard on the Windows console: the console's modes from the start to
// every end, the console control events, the watch that raises the attention
// flag when input arrives, key waits that block in WaitForMultipleObjects,
// and the closing prompt's wait.
#include <algorithm>

#include "platform/host_win_dos.h"
#include "platform/host_win_host.h"

namespace zukira::platform {
namespace win_events {
namespace {

// The control handler and the watch run on threads of their own: what they
// share with the run is these flags and two events, as a keyboard interrupt
// shares its flags with a program.
std::atomic<int> g_signal{0};
std::atomic<int> g_ctrl_c{0};
std::atomic<int> g_stop{0};
std::atomic<int> g_child_running{0};
Dos::Flag g_own_attention{1};
std::atomic<Dos::Flag*> g_attention{&g_own_attention};
HANDLE g_wake = nullptr;     // set by the handler: a key wait wakes
HANDLE g_rearm = nullptr;    // set by the run when it has read the input
HANDLE g_ended = nullptr;    // set when the run has ended
bool g_watching = false;

constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // While a child runs, the keys are the child's.
      if (g_child_running) return TRUE;
      // The keys themselves, when the console takes them as events (with
      // processed input, or where a terminal's own signal keys are on).
      if (event == CTRL_BREAK_EVENT) {
        g_stop = 1;
      } else {
        g_ctrl_c = 1;
      }
      *g_attention = 1;
      SetEvent(g_wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_signal = 1;
      *g_attention = 1;
      SetEvent(g_wake);
      // The process ends when this returns: the run gets a moment to take
      // its break end first.
      WaitForSingleObject(g_ended, kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

DWORD WINAPI WatchThread(LPVOID parameter) {
  HANDLE input = static_cast<HANDLE>(parameter);
  while (true) {
    if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) return 0;
    *g_attention = 1;
    // The input stays signalled until the run reads it.
    WaitForSingleObject(g_rearm, INFINITE);
  }
}

}  // namespace

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_rearm = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

bool TakeSignal() {
  if (!g_signal) return false;
  g_signal = 0;
  return true;
}

bool TakeCtrlC() {
  if (!g_ctrl_c) return false;
  g_ctrl_c = 0;
  return true;
}

bool TakeStop() {
  if (!g_stop) return false;
  g_stop = 0;
  return true;
}

bool Pending() { return g_signal != 0 || g_ctrl_c != 0 || g_stop != 0; }

HANDLE WakeEvent() { return g_wake; }

void SetAttentionFlag(Dos::Flag* flag) {
  if (flag == nullptr) flag = &g_own_attention;
  *flag = 1;
  g_attention = flag;
}

Dos::Flag& Attention() { return *g_attention; }

void WatchInput(HANDLE input) {
  if (g_watching) return;
  HANDLE thread = CreateThread(nullptr, 0, WatchThread, input, 0, nullptr);
  if (thread == nullptr) return;
  CloseHandle(thread);
  g_watching = true;
  // Keys typed before the watch began raised nothing.
  *g_attention = 1;
}

void Rearm() {
  if (g_watching) SetEvent(g_rearm);
}

void SetChildRunning(bool running) { g_child_running = running ? 1 : 0; }

void RunEnded() {
  if (g_ended != nullptr) SetEvent(g_ended);
}

}  // namespace win_events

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
    win_events::WatchInput(in_);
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

void WindowsDos::InstallKeyboardHandler() { EnterRawMode(); }

void WindowsDos::RemoveKeyboardHandler() {
  Flush();
  LeaveRawMode();
}

void WindowsDos::SetAttentionFlag(Flag* flag) { win_events::SetAttentionFlag(flag); }

WindowsDos::Flag& WindowsDos::Attention() { return win_events::Attention(); }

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
  win_events::Rearm();
  return strokes;
}

std::vector<KeyStroke> WindowsDos::ReadKeyboard() {
  // Lowered before looking: whatever arrives from now on raises it again.
  Attention() = 0;
  std::vector<KeyStroke> strokes;
  if (win_events::TakeSignal()) strokes.push_back({KeyRole::kSignal, {}});
  if (win_events::TakeCtrlC()) strokes.push_back({KeyRole::kCtrlC, {}});
  if (win_events::TakeStop()) strokes.push_back({KeyRole::kStop, {}});
  for (auto& stroke : ReadConsoleKeys()) strokes.push_back(std::move(stroke));
  return strokes;
}

void WindowsDos::WaitKeyboard() {
  Flush();
  if (win_events::Pending()) return;
  HANDLE handles[2] = {win_events::WakeEvent(), in_};
  DWORD count = stdin_console_ ? 2 : 1;
  WaitForMultipleObjects(count, handles, FALSE, INFINITE);
}

void WindowsDos::FlushKeyboard() {
  decoder_.Reset();
  high_surrogate_ = 0;
  if (stdin_console_) {
    FlushConsoleInputBuffer(in_);
    win_events::Rearm();
  }
}

ClosingWait WindowsDos::FlushAndWaitKey() {
  Flush();
  // The whole delay first: what is typed before its end is dropped.
  sleep_(kClosingDelay);
  FlushKeyboard();
  while (true) {
    if (win_events::TakeSignal()) return ClosingWait::kSignal;
    // CTRL+C and STOP do not end this wait.
    win_events::TakeCtrlC();
    win_events::TakeStop();
    if (!stdin_console_) return ClosingWait::kEndOfInput;
    for (const KeyStroke& stroke : ReadConsoleKeys()) {
      // STOP, CTRL+C and CTRL+S do not end this wait.
      if (stroke.role == KeyRole::kPlain || stroke.role == KeyRole::kCtrlCopy) {
        return ClosingWait::kKey;
      }
    }
    HANDLE handles[2] = {win_events::WakeEvent(), in_};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_FAILED) {
      return ClosingWait::kEndOfInput;
    }
  }
}

StdinByte WindowsDos::ReadStdin() {
  Flush();
  if (win_events::Pending()) return {StdinByte::Kind::kInterrupted, 0};
  if (in_ == nullptr || in_ == INVALID_HANDLE_VALUE) return {StdinByte::Kind::kEnd, 0};
  unsigned char byte = 0;
  DWORD n = 0;
  if (ReadFile(in_, &byte, 1, &n, nullptr) != 0 && n == 1) {
    return {StdinByte::Kind::kByte, byte};
  }
  if (win_events::Pending()) return {StdinByte::Kind::kInterrupted, 0};
  return {StdinByte::Kind::kEnd, 0};
}

}  // namespace zukira::platform
