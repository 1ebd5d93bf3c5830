// The Unix host's calls of the wrapper around the program's process: where
// the wrapper is, the terminals, and the program's environment.
#include "wrapper/process-posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zukira::wrapper {

// Asks /proc first, and without it looks argv0 up along PATH as a shell would, then resolves
// links. When nothing resolves, the name comes back as it stands, possibly relative.
std::string SelfPath(const char* argv0) {
  char buffer[PATH_MAX];
  // readlink writes no terminating NUL, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  std::string name = argv0;
  if (name.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      // An empty PATH element means the current directory.
      std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) {
        name = candidate;
        break;
      }
    }
  }
  if (realpath(name.c_str(), buffer) != nullptr) return buffer;
  return name;
}

// Device and inode are compared, so links to one file count as the same; a path that cannot be
// read matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  // st_rdev is the number of the terminal device itself, not of the file system that holds its
  // node.
  return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

bool IsNullDevice(int fd) {
  struct stat st {};
  struct stat null {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 &&
         st.st_rdev == null.st_rdev;
}

// Makes a relative setting absolute against cwd, which must carry no trailing slash. With cwd
// "/home/a", a ZUKIRA of "C:cfg" gives "/home/a/cfg" and "C:" gives "/home/a/", while "C:\cfg" and
// "D:cfg" stay unchanged. Drive letters and backslashes count only for ZUKIRA; an empty value
// stays empty.
std::string AbsoluteSetting(std::string_view name, std::string_view value,
                            const std::string& cwd) {
  if (value.empty()) return std::string(value);
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (name == "ZUKIRA") {
    if (separator(value[0])) return std::string(value);
    if (value.size() >= 2 && value[1] == ':' &&
        ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'))) {
      if (value[0] != 'C' && value[0] != 'c') return std::string(value);
      if (value.size() >= 3 && separator(value[2])) return std::string(value);
      value.remove_prefix(2);
      if (value.empty()) return cwd + "/";
    }
  } else if (value[0] == '/') {
    return std::string(value);
  }
  return cwd + "/" + std::string(value);
}

std::vector<std::string> ProgramEnvironment() {
  char buffer[PATH_MAX];
  // Where the user's directory cannot be told, the settings stay as they
  // are: the program then finds nothing by them in its own directory.
  const bool known = getcwd(buffer, sizeof buffer) != nullptr;
  std::string cwd = known ? buffer : "";
  if (cwd == "/") cwd.clear();  // joined as "/NAME"
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    std::size_t equals = text.find('=');
    std::string_view name = text.substr(0, equals);
    // An entry without "=" is passed on untouched, like all other variables.
    if (known && equals != std::string_view::npos &&
        (name == "ZUKIRA" || name == "ZUKIRA_PRINTER")) {
      environment.push_back(std::string(name) + "=" +
                            AbsoluteSetting(name, text.substr(equals + 1), cwd));
    } else {
      environment.emplace_back(text);
    }
  }
  return environment;
}

// write may take only part of the bytes, so the loop goes on with the rest and retries after a
// signal. On false, some bytes may already have been written.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zukira::wrapper
