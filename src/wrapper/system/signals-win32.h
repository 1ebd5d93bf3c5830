// The wrapper's console control events on Windows (the counterpart of
// signals-posix.h): CTRL+C, CTRL+BREAK, a close of the console, a logoff or
// a shutdown. While the program runs it gets them itself and ends through
// its break end; the wrapper records the first and then runs no command.
#pragma once

namespace zukira::wrapper::signals {

// Installs the handler, before anything else the wrapper does.
void Install();
// Whether an event has come, and which (its name: "CTRL+C", "CLOSE" ...).
bool Interrupted();
const char* ReceivedName();
// The command's first thread let run, unless an event has come; the
// handler and this question take turns.
bool ResumeUnlessBreak(void* thread);
// The run has ended: a close of the console that waits for it may go on.
void RunOver();

}  // namespace zukira::wrapper::signals
