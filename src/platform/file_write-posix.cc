/*
 * Replaces a file by way of a temporary one in the same directory, so that the target's name
 * passes from the old content to the new in one step. ReplaceFile creates the temporary file, lets
 * the caller's callback prepare it, writes and closes it, and only then has PutInPlace move it.
 * Each failure after creation removes the temporary name and hands back the errno of the step that
 * failed.
 */
#include "platform/file_write-posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zukira::platform {
namespace {

std::string DirectoryOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the part before the slash is empty, yet the directory is the root.
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

std::string BaseNameOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

bool PutInPlace(const std::string& temp, const std::string& target, bool trade) {
#if defined(RENAME_EXCHANGE)
  if (trade &&
      renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    // After the trade the temporary name holds the old file, so this unlink removes the old
    // content.
    if (unlink(temp.c_str()) == 0) return true;
    // What came out is no file to remove (a directory put there meanwhile):
    // it goes back, and the write fails as a rename onto it does.
    int error = errno;
    renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    errno = error;
    return false;
  }
#else
  (void)trade;
#endif
  // Also reached when the trade itself failed, with both names still as they were.
  return rename(temp.c_str(), target.c_str()) == 0;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplaceFile(const std::string& target, std::string_view bytes, Durability durability,
                 const ReadyNewFile& ready) {
  const std::string dir = DirectoryOf(target);
  // Beside the target because rename cannot cross file systems; "d/a" gives "d/.a.XXXXXX", whose
  // X's mkostemp fills in.
  std::string temp = dir + "/." + BaseNameOf(target) + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat found {};
  const bool there = lstat(target.c_str(), &found) == 0;
  const bool lasting = durability == Durability::kLasting;
  bool ok = ready(fd, there ? &found : nullptr) && WriteAll(fd, bytes) &&
            (!lasting || fsync(fd) == 0);
  // Kept now, since the close and unlink below may overwrite errno.
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // A trade needs both names to exist, and a link or a missing target takes the plain rename.
  if (ok && !PutInPlace(temp, target, there && S_ISREG(found.st_mode))) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = error;
    return false;
  }
  if (lasting) {
    // The new name made lasting as well.
    int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
      fsync(dir_fd);
      close(dir_fd);
    }
  }
  return true;
}

}  // namespace zukira::platform
