/*
 * Takes a file's identity from its stat data and reads its bytes up to a limit. ReadScript hands
 * its path to ReadScriptAt, which checks and reads through one descriptor, so the identity and the
 * bytes come from the same file even if the name is changed meanwhile.
 */
#include "wrapper/system/script_file-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>


namespace zukira::wrapper {
namespace {

FileIdentity FromStat(const struct stat& st) {
  FileIdentity id;
  id.present = true;
  id.regular = S_ISREG(st.st_mode);
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
#ifdef __APPLE__
  id.modified = st.st_mtimespec;
  id.changed = st.st_ctimespec;
#else
  id.modified = st.st_mtim;
  id.changed = st.st_ctim;
#endif
  return id;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0) return {};
  return FromStat(st);
}

std::optional<ScriptBytes> ReadScript(const std::string& path, std::size_t limit) {
  return ReadScriptAt(AT_FDCWD, path, limit);
}

std::optional<ScriptBytes> ReadScriptAt(int dir_fd, const std::string& path, std::size_t limit) {
  // O_NOFOLLOW makes a link as the last component fail, and O_NONBLOCK keeps a FIFO from blocking
  // the open before S_ISREG can refuse it.
  int fd = openat(dir_fd, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  ScriptBytes script;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return std::nullopt;
  }
  script.identity = FromStat(st);
  char buffer[4096];
  while (script.bytes.size() <= limit) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    script.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // The one byte past the limit tells the caller that the file was longer.
  if (script.bytes.size() > limit + 1) script.bytes.resize(limit + 1);
  return script;
}

}  // namespace zukira::wrapper
