// The console control events and the watch on the console's input: what
// the Windows host has where a POSIX host has its signals.
#pragma once

#include <windows.h>

#include "platform/dos.h"

namespace zukira::platform {

// The console control events (CTRL+C, CTRL+BREAK, a close of the console, a
// logoff or shutdown) and the watch on the console's input that raises the
// break check's attention flag, as the keyboard interrupt would. The handler
// and the watch run on threads of their own and only set flags and wake a
// waiting key read.
namespace windows_signals {
void Install();
// Takes the recorded requests: a signal (a close of the console, a logoff or
// shutdown), a CTRL+C event and a CTRL+BREAK (STOP).
bool TakeSignal();
bool TakeCtrlC();
bool TakeStop();
bool Pending();
// The event that the handler and the watch set: a key wait waits on it.
HANDLE WakeEvent();
void SetAttentionFlag(Dos::Flag* flag);
Dos::Flag& Attention();
// Starts the watch on the console input (once); Rearm tells it that the
// input it saw has been read.
void WatchInput(HANDLE input);
void Rearm();
// While a child runs, its console events are the child's.
void SetChildRunning(bool running);
// The run has ended: a close of the console that waits for it may go on.
void RunEnded();
}  // namespace windows_signals

}  // namespace zukira::platform
