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
#include "platform/file_write-posix.h"
#include "platform/signals-posix.h"
#include "platform/program_loader.h"

extern char** environ;

namespace zukira::platform {

bool PosixDos::MayRun(const std::string& host_path) {
  return access(host_path.c_str(), X_OK) == 0;
}

bool PosixDos::ReplaceWholeFile(const std::string& host_path, std::string_view bytes) {
  // A new script is the user's alone; one that replaces an earlier file
  // takes its permissions, never its setuid, setgid or sticky bit. A link
  // leaves its place to the new file and lends it the mode of the file it
  // names. A failed write leaves an earlier file as it was.
  return ReplaceFile(host_path, bytes, Durability::kAtomic,
                     [&](int fd, const struct stat* found) {
                       mode_t mode = 0600;
                       struct stat named {};
                       if (found != nullptr && S_ISREG(found->st_mode)) {
                         mode = found->st_mode & 0777;
                       } else if (found != nullptr && S_ISLNK(found->st_mode) &&
                                  stat(host_path.c_str(), &named) == 0 &&
                                  S_ISREG(named.st_mode)) {
                         mode = named.st_mode & 0777;
                       }
                       return fchmod(fd, mode) == 0;
                     });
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
