// Program loading on the host: the built-in command interpreter, or a host
// executable run as a child with the arguments "/C" and the command, never
// through a host shell.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos-posix.h"
#include "platform/signals-posix.h"
#include "platform/program_loader.h"

extern char** environ;

namespace zukira::platform {
namespace {

std::string DirectoryOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

std::string BaseNameOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// Puts the file at temp in the target's place, at once: the target names the
// old file or the new one at every moment. Where the target is a regular
// file the two names trade their files and the old file goes with the
// temporary name: renaming over a file would make some file systems (ext4)
// write the new file's data out first. Where the system or the file system
// does not trade names, a plain rename does the same.
bool PutInPlace(const std::string& temp, const std::string& target, bool trade) {
#if defined(RENAME_EXCHANGE)
  if (trade &&
      renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    if (unlink(temp.c_str()) == 0) return true;
    // What came out is no file to remove (a directory put there meanwhile):
    // it goes back, and the write fails as a rename onto it does.
    renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    return false;
  }
#else
  (void)trade;
#endif
  return rename(temp.c_str(), target.c_str()) == 0;
}

// Writes the bytes to a new file beside the target and puts it in the
// target's place, so that a failed write leaves an earlier file as it was.
bool ReplaceFile(const std::string& target, std::string_view bytes) {
  std::string temp = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // A new script is the user's alone; one that replaces an earlier file
  // takes its permissions, never its setuid, setgid or sticky bit.
  mode_t mode = 0600;
  struct stat existing {};
  bool regular = lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  // A link leaves its place to the new file and lends it the mode of the
  // file it names.
  if (regular || (S_ISLNK(existing.st_mode) && stat(target.c_str(), &existing) == 0 &&
                  S_ISREG(existing.st_mode))) {
    mode = existing.st_mode & 0777;
  }
  bool ok = fchmod(fd, mode) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      ok = false;
    }
  }
  if (close(fd) != 0) ok = false;
  if (ok && !PutInPlace(temp, target, regular)) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

bool PosixDos::MayRun(const std::string& host_path) {
  return access(host_path.c_str(), X_OK) == 0;
}

bool PosixDos::ReplaceWholeFile(const std::string& host_path, std::string_view bytes) {
  return ReplaceFile(host_path, bytes);
}

std::optional<DosError> PosixDos::RunHostProgram(const std::string& host_path,
                                                std::string_view command) {
  std::string argument = charset_.FromCp932(command);
  // The child tells an exec failure through this pipe; a successful exec
  // closes it unwritten.
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return DosError::kProgramRefused;
  posix_signals::IgnoreTerminalSignals();
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(status_pipe[0]);
    close(status_pipe[1]);
    posix_signals::HandleTerminalSignals();
    return error == ENOMEM || error == EAGAIN ? DosError::kNotEnoughMemory
                                              : DosError::kProgramRefused;
  }
  if (child == 0) {
    posix_signals::ResetForChild();
    close(status_pipe[0]);
    const char* argv[] = {host_path.c_str(), "/C", argument.c_str(), nullptr};
    execve(host_path.c_str(), const_cast<char* const*>(argv), environ);
    int error = errno;
    ssize_t ignored = write(status_pipe[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(status_pipe[1]);
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(status_pipe[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  posix_signals::HandleTerminalSignals();
  if (got == static_cast<ssize_t>(sizeof exec_error)) return DosError::kProgramRefused;
  return std::nullopt;  // the child's exit status is not asked for
}

}  // namespace zukira::platform
