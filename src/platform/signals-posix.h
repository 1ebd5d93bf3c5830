// SIGTERM, SIGHUP, SIGINT and SIGQUIT only record a break request: the
// handler sets a flag and wakes a sleeping key wait through a pipe. The
// program reads the flag at its next break check.
#pragma once

#include <csignal>

#include "platform/dos.h"

namespace zukira::platform::posix_signals {

// Installs the handlers once; SIGPIPE is ignored from then on. Opens
// nothing: it runs before the standard streams are made safe.
void Install();
// The wake-up pipe, once; a request recorded before it exists is still seen
// by Pending.
void OpenWakePipe();
// Takes the recorded request, if any.
bool Take();
// True while a request is recorded; read before every step, so inline.
extern volatile sig_atomic_t g_requested;
inline bool Pending() { return g_requested != 0; }
// The read end of the wake-up pipe, for poll(2), opened by the first call (a
// run that never sleeps makes none): a request recorded before then is seen
// only by Pending, so a sleep asks Pending after this call.
int WakeFd();
// Around a child program: SIGINT and SIGQUIT from the terminal are the
// child's; the program does not take them as its own break.
void IgnoreTerminalSignals();
void HandleTerminalSignals();
// In a child before exec: every disposition back to its default.
void ResetForChild();

// The attention flag of the break check, raised by the break signals and by
// SIGIO from a watched terminal: the one given (raised now), or with nullptr
// one of this file's own.
void SetAttentionFlag(Dos::Flag* flag);
Dos::Flag& Attention();
// SIGIO on input at the terminal fd (O_ASYNC, the process its owner) plays
// the keyboard interrupt: it only raises the attention flag. The terminal is
// in non-canonical mode, so that every key signals, not only a line end. Unwatch puts the
// descriptor's flags and owner back as found; it is shared with the shell.
void WatchTerminal(int fd);
void UnwatchTerminal(int fd);

}  // namespace zukira::platform::posix_signals
