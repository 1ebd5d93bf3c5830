// zukira: the wrapper that users type, for a Unix host.
//
// It starts the program with the file name and "/BAT" in the current
// directory, and runs the launch script only when this run wrote it anew.
// When the script's line is the chosen command followed by the program's own
// TargetName, the command gets the name as the user typed it, as one argument
// that no shell re-parses; otherwise the line runs as written, with sh.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/text.h"
#include "errors/basic_error.h"
#include "flow/main_sequence.h"
#include "platform/charset.h"
#include "platform/dos_path.h"
#include "platform/host_drives.h"
#include "platform/host_tree.h"

namespace {

using zukira::platform::HostCharset;

constexpr const char* kProgramName = "zukira";
constexpr const char* kLaunchScript = "ZUKIRAEX.BAT";

// What the wrapper compares to tell a launch script written by this run.
struct Identity {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const Identity& o) const {
    if (present != o.present) return false;
    if (!present) return true;
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

Identity IdentityOf(const std::string& path) {
  Identity id;
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return id;
  id.present = true;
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

// The launch script in the current directory, found as the program's command
// interpreter finds it (names matched without regard to case).
std::string LaunchScriptPath(const HostCharset& charset) {
  zukira::platform::HostTreeOnDisk tree;
  auto setting = [](const std::string&) -> std::optional<std::string> {
    return std::nullopt;
  };
  zukira::platform::PosixDrives model;
  zukira::platform::DriveMap drives = model.Map(setting);
  zukira::platform::PathResolver resolver(model, drives, tree, charset);
  auto resolved = resolver.ResolveForWrite(kLaunchScript);
  return resolved.ok() ? *resolved.value : std::string();
}

std::string SelfPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  std::string name = argv0;
  if (name.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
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

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The program lives in ../libexec/zukira of an installed tree, or beside the
// wrapper in the build tree.
std::optional<std::string> FindProgram(const char* argv0) {
  std::string self = SelfPath(argv0);
  std::string dir = self.substr(0, self.rfind('/') + 1);
  for (const std::string& candidate :
       {dir + "../libexec/zukira/" + kProgramName, dir + kProgramName}) {
    if (access(candidate.c_str(), X_OK) == 0 && !SameFile(candidate, self)) {
      return candidate;
    }
  }
  return std::nullopt;
}

int ExitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

int RunAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return ExitStatusOf(status);
}

// The first line of the script, without its line end.
std::string ReadScriptLine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  std::getline(file, line, '\n');
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The TargetName that the program forms from the tail the wrapper gives it.
std::optional<std::string> TargetNameFor(std::string_view tail) {
  try {
    std::string argument = zukira::CommandArgument(tail);
    std::int16_t bat_pos = zukira::Find(argument, zukira::kBatSwitch);
    if (bat_pos <= 1) return std::nullopt;
    return zukira::CutBeforeSwitch(argument, bat_pos);
  } catch (const zukira::BasicError&) {
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  HostCharset charset = HostCharset::FromLocale();

  std::string name;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") arg = "/H";
    if (i > 1) name += ' ';
    name += arg;
  }
  std::string tail = name + " /BAT";

  auto program = FindProgram(argv[0]);
  if (!program) {
    std::fprintf(stderr, "zukira: the program is not beside this wrapper\n");
    return 127;
  }

  Identity before = IdentityOf(LaunchScriptPath(charset));
  RunAndWait({*program, tail});
  std::string script = LaunchScriptPath(charset);
  Identity after = IdentityOf(script);
  if (!after.present || after == before) return 0;

  std::string line = ReadScriptLine(script);
  std::string shell_line;
  std::vector<std::string> shell_args = {"/bin/sh", "-c"};
  auto target = TargetNameFor(charset.ToCp932(tail));
  std::string suffix = target ? " " + *target : std::string();
  if (target && line.size() >= suffix.size() && line.ends_with(suffix)) {
    std::string command = line.substr(0, line.size() - suffix.size());
    shell_args.push_back(charset.FromCp932(command) + " \"$1\"");
    shell_args.push_back(kProgramName);
    shell_args.push_back(name);
  } else {
    shell_args.push_back(charset.FromCp932(line));
  }
  std::fflush(stdout);
  std::vector<char*> args;
  for (std::string& a : shell_args) args.push_back(a.data());
  args.push_back(nullptr);
  execv(args[0], args.data());
  std::fprintf(stderr, "zukira: cannot run /bin/sh\n");
  return 127;
}
