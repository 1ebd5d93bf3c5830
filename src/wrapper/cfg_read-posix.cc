#include "wrapper/cfg_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors/basic_error.h"

namespace zukira::wrapper {
namespace {

// How long a wait for input on a FIFO or a terminal lasts before the break
// flag is looked at again (a signal that comes just before the wait does
// not end it).
constexpr int kWaitSliceMs = 100;

}  // namespace

CfgReadEnd ReadConfiguration(const std::string& host_path, bool (*interrupted)(),
                             const std::function<void(LineReader::Source)>& use,
                             bool any_file) {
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
  using Result = platform::DosResult<std::size_t>;
  auto failed = [&](CfgRead how, int error) {
    end = {how, error};
    return Result{std::nullopt, platform::DosError::kIoError};
  };
  off_t offset = 0;
  bool holes = regular;
  // Whether the reading stands in a hole; it then goes on past it.
  auto past_hole = [&] {
    off_t data = lseek(fd, offset, SEEK_DATA);
    if (data < 0 && errno == ENXIO && offset < st.st_size) {
      data = lseek(fd, st.st_size, SEEK_SET);  // a hole up to the end
    }
    if (data < 0) {
      holes = errno == ENXIO;  // else the file system cannot tell
      lseek(fd, offset, SEEK_SET);
      return false;
    }
    bool hole = data > offset;
    offset = data;
    return hole;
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
      if (holes && !buffer.empty() && past_hole()) {
        buffer[0] = '\0';
        return Result{1, platform::DosError::kIoError};
      }
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n >= 0) {
        offset += n;
        return Result{static_cast<std::size_t>(n), platform::DosError::kIoError};
      }
      if (errno == EINTR) continue;
      // A regular file that has nothing to give now never will: refused.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (regular) return failed(CfgRead::kWouldBlock, errno);
        continue;
      }
      return failed(CfgRead::kReadFailed, errno);
    }
  };
  try {
    use(std::move(source));
  } catch (const BasicError&) {
    if (end.how == CfgRead::kRead) end = {CfgRead::kReadFailed, EFBIG};
  }
  close(fd);
  return end;
}

}  // namespace zukira::wrapper
