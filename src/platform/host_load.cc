// Part of the program's executable alone, not of the host library: starts the
// host when the program is loaded. The program's own texts are made at load
// time, through the charset converter, before main runs; this runs before
// them (priority 101, the first one a program may use), right after the C
// and C++ libraries have started, so the window in which a signal still has
// its default action is only the loading of the executable itself.
#include "platform/host_start.h"

namespace {

[[gnu::constructor(101)]] void StartWhenLoaded() { zukira::platform::StartHost(); }

}  // namespace
