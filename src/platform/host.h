// The machine the program runs on: each host defines MakeHostDos in its own
// files (dos-posix.cc on POSIX, dos-win32.cc on Windows), and the program's entry knows nothing more.
#pragma once

#include <memory>

#include "platform/dos.h"

namespace zukira::platform {

// MS-DOS and the console of this host, with the program's arguments.
std::unique_ptr<Dos> MakeHostDos(int argc, char** argv);

}  // namespace zukira::platform
