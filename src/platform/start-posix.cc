#include "platform/start-posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals-posix.h"

namespace zukira::platform {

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

void StartHost() {
  // The program starts its host as it is loaded; the machine's own start
  // then finds it done.
  static bool started = false;
  if (started) return;
  started = true;
  posix_signals::Install();
  OpenClosedStandardStreams();
}

}  // namespace zukira::platform
