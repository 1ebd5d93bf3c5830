// The console control events and the watch that raises the attention flag
// when input arrives.
#include <atomic>

#include "platform/signals-win32.h"

namespace zukira::platform {
namespace windows_signals {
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

}  // namespace windows_signals

}  // namespace zukira::platform
