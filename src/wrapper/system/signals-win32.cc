// The console control events of the wrapper on Windows: recorded, so that
// no command runs after one, and waited out at a close until the run ends.
#include "wrapper/system/signals-win32.h"

#include <windows.h>

#include <atomic>

namespace zukira::wrapper::signals {
namespace {

// What the console control handler shares with the run, the one thing kept
// outside it, since a handler reaches nothing else: the event that came
// (plus one), or 0, and the end of the run. The program, on the same
// console, gets the event itself and ends through its break end; the
// wrapper then runs nothing. The handler records an event only while the
// run is not starting the command (turn), so that an event either comes
// before the command is let run, which then never runs, or after, and
// reaches the command itself.
struct ControlEvents {
  std::atomic<DWORD> event{0};
  SRWLOCK turn = SRWLOCK_INIT;
  HANDLE run_over = nullptr;  // set once the run has ended
};
ControlEvents g_control;

BOOL WINAPI OnControl(DWORD event) {
  AcquireSRWLockExclusive(&g_control.turn);
  DWORD none = 0;
  g_control.event.compare_exchange_strong(none, event + 1);
  ReleaseSRWLockExclusive(&g_control.turn);
  // After a close, a logoff or a shutdown the process ends when the handler
  // returns: it waits for the run to end and remove its directory (the
  // system ends the process after its own time anyway).
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && g_control.run_over != nullptr) {
    WaitForSingleObject(g_control.run_over, INFINITE);
  }
  return TRUE;
}

}  // namespace

bool Interrupted() { return g_control.event.load() != 0; }

bool ResumeUnlessBreak(void* thread) {
  AcquireSRWLockExclusive(&g_control.turn);
  const bool go = !Interrupted() && ResumeThread(static_cast<HANDLE>(thread)) != DWORD(-1);
  ReleaseSRWLockExclusive(&g_control.turn);
  return go;
}

const char* ReceivedName() {
  switch (g_control.event.load() - 1) {
    case CTRL_C_EVENT:
      return "CTRL+C";
    case CTRL_BREAK_EVENT:
      return "CTRL+BREAK";
    case CTRL_CLOSE_EVENT:
      return "CLOSE";
    case CTRL_LOGOFF_EVENT:
      return "LOGOFF";
    default:
      return "SHUTDOWN";
  }
}

void Install() {
  g_control.run_over = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void RunOver() {
  if (g_control.run_over != nullptr) SetEvent(g_control.run_over);
}

}  // namespace zukira::wrapper::signals
