// The machine the program runs on: each host defines MakeHostDos in its own
// files (dos-posix.cc on POSIX, dos-win32.cc on Windows), and the program's
// entry knows nothing more; and the host's settings, which the wrapper reads
// as the program does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/dos.h"

namespace zukira::platform {

// MS-DOS and the console of this host, with the program's arguments.
std::unique_ptr<Dos> MakeHostDos(int argc, char** argv);

// A setting of the host environment (host text); nothing when it is not set,
// and an empty text when it is set to nothing.
std::optional<std::string> HostSetting(const std::string& name);

}  // namespace zukira::platform
