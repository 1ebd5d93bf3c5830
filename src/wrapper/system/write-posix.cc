/*
 * Writes that report failure through errno, which the cleanup after a failed write must not
 * overwrite.
 */
#include "wrapper/system/write-posix.h"
#include "wrapper/system/write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zukira::wrapper {

bool WriteToError(std::string_view bytes) { return WriteAll(2, bytes); }

bool CloseWritten(int fd, bool written) {
  int saved = errno;
  bool closed = close(fd) == 0;
  // A failed write's errno outlives the close; otherwise the close's own errno stands.
  if (!written) errno = saved;
  return written && closed;
}

bool WriteNewFileAt(int dir_fd, const std::string& name, std::string_view bytes) {
  int fd = openat(dir_fd, name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  if (!CloseWritten(fd, WriteAll(fd, bytes))) {
    int saved = errno;
    // O_EXCL means that this call created the file, so no earlier one is removed.
    unlinkat(dir_fd, name.c_str(), 0);
    errno = saved;
    return false;
  }
  return true;
}

}  // namespace zukira::wrapper
