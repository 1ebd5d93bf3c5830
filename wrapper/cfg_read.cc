/*
 * Opens the file without blocking, checks its type on the open descriptor and lends the callback a
 * LineReader over it. The reader's source and the catch below record the outcome in one shared
 * variable, which stays kRead unless something fails. The reader must not outlive the callback, as
 * the descriptor is closed right after it.
 */
#include "wrapper/cfg_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors/basic_error.h"

namespace zukira::wrapper {

CfgReadEnd ReadConfiguration(const std::string& host_path, bool (*interrupted)(),
                             const std::function<void(LineReader&)>& use, bool any_file) {
  // Without O_NONBLOCK, opening a FIFO would wait here for a writer, before any break check.
  int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {CfgRead::kCannotOpen, errno};
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // Saved first, since close may change errno.
    int error = errno;
    close(fd);
    return {CfgRead::kCannotOpen, error};
  }
  const bool regular = S_ISREG(st.st_mode);
  if (!regular && !(any_file && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))) {
    close(fd);
    return {CfgRead::kNotRegular, 0};
  }
  CfgReadEnd end;
  LineReader reader([&](std::span<char> buffer) {
    using Result = platform::DosResult<std::size_t>;
    while (true) {
      if (interrupted()) {
        end = {CfgRead::kInterrupted, EINTR};
        return Result{std::nullopt, platform::DosError::kIoError};
      }
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n >= 0) return Result{static_cast<std::size_t>(n), platform::DosError::kIoError};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A regular file that has nothing to give now never will: refused.
        // A FIFO or a terminal named by the user is waited for, a break
        // ending the wait.
        if (regular) {
          end = {CfgRead::kWouldBlock, errno};
          return Result{std::nullopt, platform::DosError::kIoError};
        }
        pollfd ready{fd, POLLIN, 0};
        // The result is not needed: ready, timed out or interrupted, the loop asks for a break and
        // reads again, at most about 100 ms later.
        poll(&ready, 1, 100);
        continue;
      }
      end = {CfgRead::kReadFailed, errno};
      return Result{std::nullopt, platform::DosError::kIoError};
    }
  });
  try {
    use(reader);
  } catch (const BasicError&) {
    // Still kRead means that no read failed, so the error was raised above the source; a cause
    // already recorded is kept.
    if (end.how == CfgRead::kRead) end = {CfgRead::kReadFailed, EFBIG};
  }
  close(fd);
  return end;
}

}  // namespace zukira::wrapper
