#include "wrapper/check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "errors/basic_error.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/check_report.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {

using platform::DosError;
using platform::HostCharset;

int RunCheck(const std::optional<std::string>& file) {
  HostCharset charset = HostCharset::FromLocale();
  std::optional<std::string> checked = FileToCheck(file, LocateCfg, charset);
  if (!checked) return 2;
  const std::string& host_path = *checked;
  std::string shown = VisibleHostText(host_path, charset);

  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Complain(Format(_("cannot read %s: %s"), shown.c_str(), std::strerror(errno)));
    return 2;
  }
  int read_errno = 0;
  LineReader reader([fd, &read_errno](std::span<char> buffer) {
    while (true) {
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n >= 0) {
        return platform::DosResult<std::size_t>{static_cast<std::size_t>(n),
                                                DosError::kIoError};
      }
      if (errno != EINTR) {
        read_errno = errno;
        return platform::DosResult<std::size_t>{std::nullopt, DosError::kIoError};
      }
    }
  });
  std::vector<Finding> findings;
  try {
    findings = FindProblems(reader);
  } catch (const BasicError&) {
    close(fd);
    Complain(Format(_("cannot read %s: %s"), shown.c_str(),
                    std::strerror(read_errno != 0 ? read_errno : EIO)));
    return 2;
  }
  close(fd);

  return ReportFindings(shown, findings, charset);
}

}  // namespace zukira::wrapper
