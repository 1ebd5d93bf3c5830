/*
 * Supplies the Unix half of putting the example configuration in place: finding and reading it,
 * making the directory, and creating the file there. RunInit reads the example first, then hands
 * InitExample a callback; InitExample picks the directory and calls back with it, so a missing
 * example leaves the disk untouched. The helpers report failure as false with the reason in errno,
 * which has to be read before another call can change it.
 */
#include "wrapper/init/init.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/system/cfg_location-posix.h"
#include "wrapper/system/cfg_trust-posix.h"
#include "wrapper/init/example_place.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/visible.h"
#include "wrapper/system/write-posix.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;

// Symbolic links are followed, so a link to a regular file counts; a path that cannot be examined
// does not.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares device and inode, so two spellings of a path, or a link to it, match. A directory that
// cannot be examined matches nothing.
bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The example configuration: installed beside the wrapper's tree
// (<prefix>/bin and <prefix>/share/zukira), or, for the wrapper of the build
// tree, the one in the sources.
std::optional<std::string> FindExample(const std::string& wrapper_dir) {
  // An empty wrapper_dir stands for the current directory, here and in the comparison below.
  std::string installed = platform::PosixDrives().Join(
      wrapper_dir.empty() ? "." : wrapper_dir, ZUKIRA_EXAMPLE_FROM_BIN);
  if (IsRegularFile(installed)) return installed;
  // The example in the sources serves only a wrapper that runs from the build directory itself;
  // one installed elsewhere does not fall back to it.
  if (SameDirectory(wrapper_dir.empty() ? "." : wrapper_dir, ZUKIRA_BUILD_DIR) &&
      IsRegularFile(ZUKIRA_SOURCE_EXAMPLE)) {
    return std::string(ZUKIRA_SOURCE_EXAMPLE);
  }
  return std::nullopt;
}

// mkdir -p, the directories it makes readable by their owner alone.
bool MakeDirectories(const std::string& path) {
  // Starting at 1 keeps the leading slash from giving an empty prefix: /home/u/cfg is tried as
  // /home, /home/u and /home/u/cfg.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    std::string prefix = path.substr(0, at);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also gives EEXIST for a plain file of that name, so the end result is examined. The
  // successful stat sets no error, hence ENOTDIR by hand for the caller's message.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// The whole of a regular file, read by its descriptor.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16384];
  bool ok = true;
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is tried again. After any other error bytes may hold the part
    // read so far, so the result must be tested before they are used.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

}  // namespace

std::optional<std::string> ExampleConfiguration(const std::string& wrapper_dir,
                                                const HostCharset& charset) {
  std::optional<std::string> example = FindExample(wrapper_dir);
  std::string bytes;
  if (example) {
    // A file that cannot be read is treated like one that was not found, and so is an empty one
    // below.
    if (!ReadWholeFile(*example, bytes)) example.reset();
  }
  if (!example || bytes.empty()) {
    Complain(Format(_("the example configuration is not installed beside "
                      "this command (%s)"),
                    VisibleHostText(platform::PosixDrives().Join(
                                        wrapper_dir, ZUKIRA_EXAMPLE_FROM_BIN),
                                    charset)
                        .c_str()));
    return std::nullopt;
  }
  return bytes;
}

bool PutNewFile(const std::string& dir, const std::string& path, std::string_view bytes,
                const HostCharset& charset) {
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };
  int dir_fd = -1;
  // The directory is opened only once it has been made, and either failure leaves its reason in
  // errno for the message.
  if (!MakeDirectories(dir) ||
      (dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
    Complain(Format(_("cannot create the directory %s: %s"),
                    shown(dir).c_str(), std::strerror(errno)));
    return false;
  }
  // The directory that gets the file, held open: one that another user can
  // change gets nothing, since nothing would be run from a file there.
  if (std::optional<CfgRefusal> refusal = DirectoryRefusalOf(dir_fd, dir)) {
    close(dir_fd);
    Complain(Format(_("the example configuration is not put in %s: %s"), shown(dir).c_str(),
                    DescribeRefusal(*refusal, charset).c_str()));
    return false;
  }
  // Only the name after the last slash is passed, relative to dir_fd, so the file goes into the
  // very directory examined above even if its path leads elsewhere by now. Without a slash, npos +
  // 1 wraps to 0 and the whole path is the name.
  const bool written = WriteNewFileAt(dir_fd, path.substr(path.rfind('/') + 1), bytes);
  // Saved because close may change errno; EEXIST below tells a file already there from a failed
  // write.
  const int error = errno;
  close(dir_fd);
  if (!written) {
    if (error == EEXIST) {
      Complain(Format(_("%s exists already; it is left as it is"),
                      shown(path).c_str()));
    } else {
      Complain(Format(_("cannot write %s: %s"), shown(path).c_str(),
                      std::strerror(error)));
    }
    return false;
  }
  return true;
}

int RunInit(const std::string& wrapper_dir, bool quiet) {
  HostCharset charset = HostCharset::FromLocale();
  std::optional<std::string> bytes = ExampleConfiguration(wrapper_dir, charset);
  if (!bytes) return 1;
  // Holds the example and charset by reference, which is enough because InitExample calls it
  // before it returns. The path it gives back is the one shown to the user.
  auto put = [&](const std::string& dir) -> std::optional<std::string> {
    std::string path = platform::PosixDrives().Join(dir, std::string(kConfigFileName));
    if (!PutNewFile(dir, path, *bytes, charset)) return std::nullopt;
    return path;
  };
  return InitExample(LocateCfg(charset), charset, quiet, put,
                     _("drive A: has no directory: set ZUKIRA_DRIVE_A, XDG_CONFIG_HOME or HOME"));
}

}  // namespace zukira::wrapper
