#include "platform/host_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_signals.h"

namespace zukira::platform {
namespace {

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: those below it are open.
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// The program's own texts are made when it is loaded, through the charset
// converter, and other load-time work may follow; this runs before all of
// it (priority 101, the first one a program may use), right after the C and
// C++ libraries have started. Every program that links the host machine is
// the ZUKIRA program.
[[gnu::constructor(101)]] void StartWhenLoaded() { StartHost(); }

}  // namespace

void StartHost() {
  host_signals::Install();
  OpenClosedStandardStreams();
  host_signals::OpenWakePipe();
}

}  // namespace zukira::platform
