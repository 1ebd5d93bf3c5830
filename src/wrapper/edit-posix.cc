#include "wrapper/edit-posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/cfg_location-posix.h"
#include "wrapper/cfg_trust-posix.h"
#include "wrapper/check.h"
#include "wrapper/check_report.h"
#include "wrapper/edit_text.h"
#include "wrapper/wrapper_rules.h"
#include "wrapper/format.h"
#include "wrapper/i18n-posix.h"
#include "wrapper/i18n.h"
#include "wrapper/init.h"
#include "wrapper/script_file.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::HostCharset;

// A configuration is read whole, however long: no line of it is cut.
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max() / 2;

// The configuration that the program reads, or the example put in its place
// as --init puts it.
std::optional<std::string> ConfigurationToEdit(const std::string& wrapper_dir,
                                               const HostCharset& charset) {
  return wrapper::ConfigurationToEdit(
      LocateCfg(charset), charset, [&](const std::string& dir) -> std::optional<std::string> {
        std::string path = platform::PosixDrives().Join(dir, std::string(kConfigFileName));
        std::optional<std::string> example = ExampleConfiguration(wrapper_dir, charset);
        if (!example || !PutNewFile(dir, path, *example, charset)) return std::nullopt;
        return path;
      });
}

// A configuration reached through a symbolic link is the file that the link
// names: that file is replaced, in its own directory, and the link stays as
// it is. Nothing after this follows a link: the file is read without
// following one, and the rename that replaces it replaces a directory entry.
std::string FileBehindLinks(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

// A directory of this run's own, mode 0700, under XDG_RUNTIME_DIR, else
// TMPDIR, else /tmp: the first of them where one can be made. A setting that
// is not an absolute path is passed over (the current directory is the
// user's, perhaps shared).
std::optional<std::string> MakePrivateDirectory() {
  std::vector<std::string> bases;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    std::optional<std::string> value = HostSetting(name);
    if (value && value->starts_with('/')) bases.push_back(*value);
  }
  bases.push_back("/tmp");
  for (std::string base : bases) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string path = (base == "/" ? "" : base) + "/zukira-edit.XXXXXX";
    if (mkdtemp(path.data()) != nullptr) return path;
  }
  return std::nullopt;
}

// Removes what the editor may have left in the private directory (a swap or
// backup file) and, unless the edited copy is kept, the copy and the
// directory too.
void CleanUp(const std::string& dir, bool keep_copy) {
  std::error_code ignored;
  if (!keep_copy) {
    std::filesystem::remove_all(dir, ignored);
    return;
  }
  std::vector<std::filesystem::path> others;
  for (auto entry = std::filesystem::directory_iterator(dir, ignored);
       entry != std::filesystem::directory_iterator(); entry.increment(ignored)) {
    if (entry->path().filename() != kConfigFileName) others.push_back(entry->path());
  }
  for (const auto& other : others) std::filesystem::remove_all(other, ignored);
}

// The editor on the file, as git runs its editor: the setting is the user's
// own shell text, and the file is only ever "$1". It has the wrapper's
// standard streams, and the signal dispositions that the wrapper found; the
// wrapper's own handlers only record a CTRL+C typed in the editor, which is
// the editor's. The status as waitpid gives it; nothing when the editor
// could not be started (errno says why).
std::optional<int> RunEditor(const std::string& editor, const std::string& file,
                             const signals::Found& found) {
  std::string script = editor + " \"$1\"";
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    signals::RestoreAsFound(found);
    GiveLanguageBack();
    execl("/bin/sh", "sh", "-c", script.c_str(), editor.c_str(), file.c_str(),
          static_cast<char*>(nullptr));
    _exit(kNotFound);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

// Replaces the file at path (the file itself, never a link) by a new one
// that holds the bytes, with the permission bits of mode and none of its
// set-user-ID, set-group-ID or sticky bits: written beside it and flushed to
// the disk, then renamed over it, so that the program reads the old file or
// the new one, whole.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  const std::string dir = path.substr(0, path.rfind('/') + 1);
  std::string temp = dir + ".zukira-edit.XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool done = CloseWritten(fd, fchmod(fd, mode & 0777) == 0 && WriteBytes(fd, bytes) &&
                                   fsync(fd) == 0) &&
              rename(temp.c_str(), path.c_str()) == 0;
  if (!done) {
    int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
  }
  // The rename made lasting as well.
  int dir_fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

}  // namespace

int RunEdit(const std::string& wrapper_dir, const signals::Found& found, bool quiet) {
  HostCharset charset = HostCharset::FromLocale();
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };

  std::optional<std::string> path = ConfigurationToEdit(wrapper_dir, charset);
  if (!path) return kNothingRun;
  const std::string name = shown(*path);
  const std::string file = FileBehindLinks(*path);
  // A configuration that another user can change, or one too large, is not
  // edited: a run would not use it.
  if (std::optional<CfgRefusal> refusal = RefusalOfFile(*path)) {
    Complain(DescribeRefusal(*refusal, charset));
    return kNothingRun;
  }
  errno = 0;  // told apart from a refusal of ReadScript's own, which sets none
  std::optional<ScriptBytes> original = ReadScript(file, kWhole);
  struct stat st {};
  if (!original || stat(file.c_str(), &st) != 0) {
    int error = errno;
    FileIdentity identity = IdentityOf(file);
    if (identity.present && !identity.regular) {
      Complain(Format(_("%s is not a regular file; it is not opened"), name.c_str()));
    } else if (error == 0) {
      Complain(Format(_("%s is not yours: zukira --edit replaces only a file of your own"),
                      name.c_str()));
    } else {
      Complain(Format(_("cannot read %s: %s"), name.c_str(), std::strerror(error)));
    }
    return kNothingRun;
  }

  EditableCopy copy = ToEditable(original->bytes);
  if (!OpensForEditing(copy.text, name)) return kEditFailed;

  std::optional<std::string> dir = MakePrivateDirectory();
  if (!dir) {
    Complain(Format(_("cannot make a private directory for the edited copy: %s"),
                    std::strerror(errno)));
    return kEditFailed;
  }
  const std::string edited = *dir + "/" + std::string(kConfigFileName);
  if (!WriteNewFile(edited, copy.utf8)) {
    Complain(Format(_("cannot write %s: %s"), shown(edited).c_str(), std::strerror(errno)));
    CleanUp(*dir, false);
    return kEditFailed;
  }

  // The edited copy and the file, on this host.
  struct Edited final : EditedCopy {
    const std::string& dir;
    const std::string& edited;
    const std::string& file;
    const std::string& path;
    const ScriptBytes& original;
    mode_t mode;
    Edited(const std::string& d, const std::string& e, const std::string& f,
           const std::string& p, const ScriptBytes& o, mode_t m)
        : dir(d), edited(e), file(f), path(p), original(o), mode(m) {}
    std::optional<std::string> Text() override {
      std::optional<ScriptBytes> text = ReadScript(edited, kWhole);
      if (!text) return std::nullopt;
      return std::move(text->bytes);
    }
    bool FileUnchanged() override { return IdentityOf(file) == original.identity; }
    bool Replace(std::string_view bytes, std::string* why) override {
      if (ReplaceFile(file, bytes, mode)) return true;
      *why = std::strerror(errno);
      return false;
    }
    void CleanUp(bool keep_copy) override { wrapper::CleanUp(dir, keep_copy); }
    void Check(bool quiet_check) override { RunCheck(path, quiet_check); }
  } host(*dir, edited, file, *path, *original, st.st_mode);

  const std::string editor =
      ChooseEditor(HostSetting("VISUAL"), HostSetting("EDITOR"), "vi");
  std::optional<int> status = RunEditor(editor, edited, found);
  if (!status) {
    return LeftAsItWas(host, Format(_("cannot start the editor: %s"), std::strerror(errno)));
  }
  if (WIFSIGNALED(*status)) {
    return LeftAsItWas(
        host, Format(_("the editor was ended by signal %d (%s); %s is left as it is"),
                     WTERMSIG(*status), strsignal(WTERMSIG(*status)), name.c_str()));
  }
  if (WEXITSTATUS(*status) != 0) {
    return LeftAsItWas(host, Format(_("the editor ended with status %d; %s is left as it is"),
                                    WEXITSTATUS(*status), name.c_str()));
  }
  return TakeBack(host, name, shown(edited), copy, original->bytes, quiet);
}

}  // namespace zukira::wrapper
