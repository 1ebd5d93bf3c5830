#include "wrapper/run_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dispatch/launch.h"
#include "wrapper/i18n-posix.h"

namespace zukira::wrapper {
namespace {

// A base for the run directories: an absolute directory that this user may
// write, and, for $XDG_RUNTIME_DIR, the user's own of mode 0700 as the
// base-directory rules make it.
bool Usable(const char* dir, bool must_be_private) {
  if (dir == nullptr || dir[0] != '/') return false;
  struct stat st {};
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (access(dir, W_OK | X_OK) != 0) return false;
  if (must_be_private && (st.st_uid != geteuid() || (st.st_mode & 077) != 0)) return false;
  return true;
}

// Removes everything in the directory open as fd, then closes it. Entries
// are never followed through a symbolic link: a link is removed as a name.
void EmptyAndClose(int fd) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  for (const std::string& name : names) {
    if (unlinkat(fd, name.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) continue;
    int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    EmptyAndClose(sub);
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  closedir(dir);
}

}  // namespace

std::optional<RunDirectory> RunDirectory::Make(std::string* why) {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (!Usable(base, true)) {
    base = std::getenv("TMPDIR");
    if (!Usable(base, false)) base = "/tmp";
  }
  std::string path = base;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path != "/") path += '/';
  path += "zukira.XXXXXX";
  if (mkdtemp(path.data()) == nullptr) {
    const int error = errno;
    if (why != nullptr) *why = path.substr(0, path.rfind('/')) + ": " + ErrorText(error);
    return std::nullopt;
  }
  return RunDirectory(std::move(path));
}

RunDirectory::RunDirectory(RunDirectory&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

RunDirectory::~RunDirectory() {
  if (path_.empty()) return;
  int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // A run leaves its launch script alone there: that name goes first, and
    // only a directory that still holds something else is listed.
    unlinkat(fd, std::string(kLaunchScript).c_str(), 0);
    if (rmdir(path_.c_str()) == 0) {
      close(fd);
      return;
    }
    EmptyAndClose(fd);
  }
  rmdir(path_.c_str());
}

}  // namespace zukira::wrapper
