#include "wrapper/check.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errors/basic_error.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/check_report.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/signals.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::DosResult;
using platform::HostCharset;

// How long a wait for input on a FIFO or a terminal lasts before the break
// flag is looked at again (a signal that comes just before the wait does
// not end it).
constexpr int kWaitSliceMs = 100;

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// PATH as the shell takes it: unset, the system's default search path.
std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return {};
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

}  // namespace

int RunCheck(const std::optional<std::string>& file) {
  HostCharset charset = HostCharset::FromLocale();
  std::optional<std::string> checked = FileToCheck(file, LocateCfg, charset);
  if (!checked) return 2;
  const std::string& host_path = *checked;
  std::string shown = VisibleHostText(host_path, charset);

  // Without O_NONBLOCK the open of a FIFO would wait for a writer, with no
  // break check in between.
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Complain(Format(_("cannot read %s: %s"), shown.c_str(), std::strerror(errno)));
    return 2;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    Complain(Format(_("cannot read %s: %s"), shown.c_str(), std::strerror(error)));
    return 2;
  }
  const bool regular = S_ISREG(st.st_mode);
  // A FIFO or a terminal is read only when named, and a break ends the wait.
  if (!regular && !(file && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))) {
    close(fd);
    Complain(Format(_("cannot read %s: it is not a regular file"), shown.c_str()));
    return 2;
  }

  int read_errno = 0;
  bool interrupted = false;
  // A hole of a sparse file is NUL bytes, which the reader drops: one of
  // them stands for it, and the hole is not read.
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
  auto failed = [] { return DosResult<std::size_t>{std::nullopt, DosError::kIoError}; };
  LineReader::Source source = [&](std::span<char> buffer) {
    while (true) {
      if (signals::Interrupted()) {
        interrupted = true;
        return failed();
      }
      if (!regular) {
        pollfd wait{.fd = fd, .events = POLLIN, .revents = 0};
        int ready = poll(&wait, 1, kWaitSliceMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) {
          read_errno = errno;
          return failed();
        }
      }
      if (holes && !buffer.empty() && past_hole()) {
        buffer[0] = '\0';
        return DosResult<std::size_t>{1, DosError::kIoError};
      }
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n >= 0) {
        offset += n;
        return DosResult<std::size_t>{static_cast<std::size_t>(n), DosError::kIoError};
      }
      if (errno != EINTR && errno != EAGAIN) {
        read_errno = errno;
        return failed();
      }
    }
  };

  CommandSearch commands{.path = SearchPath(),
                         .executable = IsExecutableFile,
                         .to_host = [&charset](std::string_view word) {
                           return charset.FromCp932(word);
                         }};
  std::vector<Finding> findings;
  try {
    findings = FindProblems(std::move(source), &commands);
  } catch (const BasicError&) {
    close(fd);
    if (interrupted) {
      int number = signals::Received();
      Complain(Format(_("the check of %s was interrupted by signal %d (%s)"), shown.c_str(),
                      number, strsignal(number)));
      return 128 + number;
    }
    Complain(Format(_("cannot read %s: %s"), shown.c_str(),
                    std::strerror(read_errno != 0 ? read_errno : EIO)));
    return 2;
  }
  close(fd);

  return ReportFindings(shown, findings, charset);
}

}  // namespace zukira::wrapper
