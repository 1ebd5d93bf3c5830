// The wrapper's signals. While the program runs, SIGTERM, SIGHUP, SIGINT and
// SIGQUIT are passed on to it (it ends through its break end, which puts the
// terminal back) and recorded, so that no command runs afterwards. The handler
// state is the one thing kept outside the run: a handler can reach nothing
// else.
#pragma once

#include <sys/types.h>

namespace zukira::wrapper::signals {

// Installs the handlers and ignores SIGPIPE (a reader of the converted
// output that goes away ends nothing but the copy).
void Install();
// The child that gets the signals from now on; 0 for none.
void ForwardTo(pid_t child);
// The first signal received, or 0.
int Received();
inline bool Interrupted() { return Received() != 0; }
// Before an exec: every disposition as the wrapper found it.
void RestoreAsFound();

}  // namespace zukira::wrapper::signals
