// The wrapper's signals. While the program runs, SIGTERM, SIGHUP, SIGINT and
// SIGQUIT are passed on to it (it ends through its break end, which puts the
// terminal back) and recorded, so that no command runs afterwards. What the
// handler records is the one thing kept outside the run: a handler can reach
// nothing else.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace zukira::wrapper::signals {

// The dispositions and the signal mask that the wrapper found at its start.
struct Found {
  struct sigaction passed_on[4];
  struct sigaction pipe;
  sigset_t mask;
};

// Installs the handlers and ignores SIGPIPE (a reader of the converted
// output that goes away ends nothing but the copy). A signal that was
// ignored at the start (a background job) stays ignored.
Found Install();
// The child that gets the signals from now on; 0 for none.
void ForwardTo(pid_t child);
// The signals that a break comes by, to be held or let through.
sigset_t Breaks();
// The first signal received, or 0.
int Received();
inline bool Interrupted() { return Received() != 0; }
// Before an exec: every disposition as the wrapper found it, then the mask
// (a signal held until then arrives now, with the disposition found).
void RestoreAsFound(const Found& found);
// The same for a child started by posix_spawn: the signals to be set back to
// their default there. A process starts with each signal at its default or
// ignored, and the wrapper's handlers end at the exec: only those found at
// their default are set, SIGPIPE among them. The mask to give it is
// found.mask.
sigset_t DefaultAsFound(const Found& found);

}  // namespace zukira::wrapper::signals
