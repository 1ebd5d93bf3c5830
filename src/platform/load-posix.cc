// Part of the program's executable alone, not of the host library: starts the
// host when the program is loaded. The program's own texts are made at load
// time, through the charset converter, before main runs; this runs before
// them (priority 101, the first one a program may use), right after the C
// and C++ libraries have started, so the window in which a signal still has
// its default action is only the loading of the executable itself.
#include <cstdlib>

#include "platform/start-posix.h"

namespace {

[[gnu::constructor(101)]] void StartWhenLoaded() { zukira::platform::StartHost(); }

}  // namespace

// What std::terminate runs when the program has no handler of its own: the
// C++ runtime's usual one names the exception on standard error, on which
// the program writes nothing, and brings in a demangler of C++ names for it
// (tens of kilobytes, with tables that the loader relocates at every start).
// The program's handler only ends the process as that one does after it.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler();
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
