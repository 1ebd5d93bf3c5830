#include "wrapper/system/cfg_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "wrapper/system/cfg_trust-posix.h"

namespace zukira::wrapper {
namespace {

// How long a wait for input on a FIFO or a terminal lasts before the break
// flag is looked at again. A signal whose handler runs after the look at the
// flag and before poll begins does not end the wait: the slice is what
// bounds it, so it must never be endless (-1). No test can place a signal in
// that window, which lies between two instructions; a wait without a slice
// would pass every test and hang on such a signal.
constexpr int kWaitSliceMs = 100;

}  // namespace

CfgReadEnd ReadConfiguration(const std::string& host_path,
                             const std::function<bool()>& interrupted,
                             const std::function<void(LineReader::Source)>& use,
                             bool any_file, Refused refused) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer, with no
  // break check in between.
  int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {CfgRead::kCannotOpen, errno};
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return {CfgRead::kCannotOpen, error};
  }
  const bool regular = S_ISREG(st.st_mode);
  // Of the devices, only a terminal ends its input when asked to (CTRL+D);
  // another (/dev/zero, /dev/urandom) may never end.
  const bool named_stream =
      S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd) == 1);
  if (!regular && !(any_file && named_stream)) {
    close(fd);
    return {CfgRead::kNotRegular, S_ISDIR(st.st_mode) ? EISDIR : 0};
  }
  CfgReadEnd end;
  // Who may change it, and its size, told by this very descriptor, from
  // which every byte that is compared is read.
  if (regular) end.refusal = RefusalOf(fd, st, host_path);
  if (end.refusal && (refused == Refused::kNotRead ||
                      end.refusal->why == CfgRefusal::Why::kTooLarge)) {
    close(fd);
    end.how = CfgRead::kRefused;
    return end;
  }
  using Result = platform::DosResult<std::size_t>;
  auto failed = [&](CfgRead how, int error) {
    end.how = how;
    end.error = error;
    return Result{std::nullopt, platform::DosError::kIoError};
  };
  LineReader::Source source = [&](std::span<char> buffer) {
    while (true) {
      if (interrupted()) return failed(CfgRead::kInterrupted, EINTR);
      if (!regular) {
        pollfd wait{.fd = fd, .events = POLLIN, .revents = 0};
        int ready = poll(&wait, 1, kWaitSliceMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) return failed(CfgRead::kReadFailed, errno);
      }
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n >= 0) return Result{static_cast<std::size_t>(n), platform::DosError::kIoError};
      if (errno == EINTR) continue;
      // A regular file that has nothing to give now never will: refused.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (regular) return failed(CfgRead::kWouldBlock, errno);
        continue;
      }
      return failed(CfgRead::kReadFailed, errno);
    }
  };
  ReadThrough(use, std::move(source), end, EFBIG);
  close(fd);
  return end;
}

}  // namespace zukira::wrapper
