// The first things the program does on the host, before anything else runs
// or is opened.
#pragma once

namespace zukira::platform {

// The break signals get their handlers (so that a SIGTERM or SIGHUP that
// comes this early is already a break request), then standard input, output
// and error that are closed are opened on /dev/null (so that no pipe or file
// of the program ever becomes descriptor 0, 1 or 2, and a closed standard
// input reads as an empty one), then the signals' wake-up pipe is opened.
// It runs when the program is loaded (load-posix.cc); later calls find it
// done.
void StartHost();

// Standard input, output and error that are closed are opened on /dev/null;
// the zukira command does this too, before it opens anything.
void OpenClosedStandardStreams();

}  // namespace zukira::platform
