// The Unix host's calls of the wrapper around the program's process: where
// the wrapper is, the terminals, and the program's environment.
#include "wrapper/system/process-posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "wrapper/text/i18n-posix.h"
#include "wrapper/system/program_settings.h"

extern char** environ;

namespace zukira::wrapper {

std::string SelfPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  std::string name = argv0;
  if (name.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
      std::string_view dir = dirs.substr(0, dirs.find(':'));
      dirs.remove_prefix(std::min(dirs.size(), dir.size() + 1));
      std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) {
        name = candidate;
        break;
      }
    }
  }
  if (realpath(name.c_str(), buffer) != nullptr) return buffer;
  return name;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

bool IsNullDevice(int fd) {
  struct stat st {};
  struct stat null {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 &&
         st.st_rdev == null.st_rdev;
}

std::optional<std::string> UserDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

const std::vector<std::string>& ProgramEnvironment(const platform::HostCharset& charset) {
  // Where the user's directory cannot be told, the settings stay as they
  // are: the program then finds nothing by them in its own directory. The
  // environment and the user's directory stay as they are while the wrapper
  // runs (it never changes its own directory): worked out once.
  static const std::vector<std::string> environment =
      ProgramEnvironmentFrom(UsersEnvironment(), UserDirectory(), charset);
  return environment;
}

}  // namespace zukira::wrapper
