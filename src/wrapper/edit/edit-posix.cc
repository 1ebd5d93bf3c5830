#include "wrapper/edit/edit-posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "platform/file_write-posix.h"
#include "wrapper/system/cfg_location-posix.h"
#include "wrapper/system/cfg_trust-posix.h"
#include "wrapper/check/check.h"
#include "wrapper/check/check_report.h"
#include "wrapper/edit/edit_text.h"
#include "wrapper/launch/launch_line.h"
#include "wrapper/system/exit_status.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n-posix.h"
#include "wrapper/text/i18n.h"
#include "wrapper/init/init.h"
#include "wrapper/system/run_dir.h"
#include "wrapper/system/script_file.h"
#include "wrapper/text/visible.h"
#include "wrapper/system/write-posix.h"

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

// The editor on the file, as git runs its editor: the setting is the user's
// own shell text, and the file is only ever "$1". It has the wrapper's
// standard streams, and the signal dispositions that the wrapper found; the
// wrapper's own handlers only record a CTRL+C typed in the editor, which is
// the editor's. The status as waitpid gives it; nothing when the editor
// could not be started (errno says why).
std::optional<int> RunEditor(const std::string& editor, const std::string& file,
                             const signals::Found& found) {
  std::vector<std::string> call = ShellCall(editor, editor, file);
  std::vector<char*> args;
  for (std::string& arg : call) args.push_back(arg.data());
  args.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    signals::RestoreAsFound(found);
    GiveLanguageBack();
    execv(args[0], args.data());
    _exit(kNotFound);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

#if defined(__linux__)
// Gives the file open as to every extended attribute of the file open as
// from (an access control list is one): those that it has already, such as
// a label that the system gives every new file there, are left. False, with
// the reason, for the first that cannot be given.
bool CopyAttributes(int from, int to, std::string* why) {
  auto listed = [](int fd) -> std::optional<std::string> {
    std::string names;
    while (true) {
      ssize_t size = flistxattr(fd, nullptr, 0);
      if (size < 0) return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
      names.resize(static_cast<std::size_t>(size));
      size = flistxattr(fd, names.data(), names.size());
      if (size >= 0) {
        names.resize(static_cast<std::size_t>(size));
        return names;
      }
      if (errno != ERANGE) return std::nullopt;
    }
  };
  auto value = [](int fd, const char* name) -> std::optional<std::string> {
    while (true) {
      ssize_t size = fgetxattr(fd, name, nullptr, 0);
      if (size < 0) return std::nullopt;
      std::string bytes(static_cast<std::size_t>(size), '\0');
      size = fgetxattr(fd, name, bytes.data(), bytes.size());
      if (size >= 0) {
        bytes.resize(static_cast<std::size_t>(size));
        return bytes;
      }
      if (errno != ERANGE) return std::nullopt;
    }
  };
  std::optional<std::string> names = listed(from);
  if (!names) {
    *why = Format(_("its extended attributes cannot be read: %s"), ErrorText(errno));
    return false;
  }
  for (std::size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
    const char* name = names->c_str() + at;
    std::optional<std::string> bytes = value(from, name);
    if (bytes && value(to, name) == bytes) continue;
    if (bytes && fsetxattr(to, name, bytes->data(), bytes->size(), 0) == 0) continue;
    const int error = bytes ? errno : ENODATA;
    *why = std::string_view(name) == "system.posix_acl_access"
               ? Format(_("its access control list cannot be kept: %s"), ErrorText(error))
               : Format(_("its extended attribute %s cannot be kept: %s"), name,
                        ErrorText(error));
    return false;
  }
  return true;
}
#else
bool CopyAttributes(int, int, std::string*) { return true; }
#endif

// Replaces the file at path (the file itself, never a link) by a new one
// that holds the bytes and keeps what the file was: its owner and group
// (where this user may give them), its permission bits (none of its
// set-user-ID, set-group-ID or sticky bits), its extended attributes and
// access control list. The new file is written beside it and flushed to the
// disk before it takes the file's place, so that the program reads the old
// file or the new one, whole, after a crash too. A file that has other
// names (hard links) would be parted from them, and is not replaced. False,
// with the reason in *why, and the file as it was, when it cannot be done
// whole.
bool ReplaceKeepingWhatItWas(const std::string& path, std::string_view bytes, std::string* why) {
  int old = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (old < 0 || fstat(old, &st) != 0) {
    *why = ErrorText(errno);
    if (old >= 0) close(old);
    return false;
  }
  if (st.st_nlink > 1) {
    close(old);
    *why = Format(_("it has %ld names (hard links), and a new file in its place would part it "
                    "from the others"),
                  static_cast<long>(st.st_nlink));
    return false;
  }
  bool said = false;  // *why already says what failed
  auto keep = [&](int fd, const struct stat*) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      *why = Format(_("the new file cannot be given its owner %ld and group %ld: %s"),
                    static_cast<long>(st.st_uid), static_cast<long>(st.st_gid),
                    ErrorText(errno));
      said = true;
      return false;
    }
    if (fchmod(fd, st.st_mode & 0777) != 0) return false;
    said = !CopyAttributes(old, fd, why);
    return !said;
  };
  const bool done = platform::ReplaceFile(path, bytes, platform::Durability::kLasting, keep);
  const int error = errno;
  close(old);
  if (!done && !said) *why = ErrorText(error);
  return done;
}

// The edited text written into a new file at path (never over a file that
// is there, nor through a link) with the permission bits of mode: its path,
// or nothing, with *taken when a file of that name is there and otherwise
// the reason in *why.
bool WriteKept(const std::string& path, std::string_view text, mode_t mode, bool* taken,
               std::string* why) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      *taken = true;
    } else {
      *why = ErrorText(errno);
    }
    return false;
  }
  if (CloseWritten(fd, fchmod(fd, mode & 0777) == 0 && WriteAll(fd, text) && fsync(fd) == 0)) {
    return true;
  }
  *why = ErrorText(errno);
  unlink(path.c_str());
  return false;
}

}  // namespace

int RunEdit(const std::string& wrapper_dir, bool quiet, const EditorStart& start) {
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

  std::optional<RunDirectory> dir = DirectoryForTheCopy(charset);
  if (!dir) return kEditFailed;
  std::string why;
  // The copy is written, read back and removed through the directory's
  // descriptor; only the editor, an outside program, is given its path.
  const std::string edited = dir->path() + "/" + std::string(kConfigFileName);
  if (!dir->WriteNew(kConfigFileName, copy.utf8, &why)) {
    Complain(Format(_("cannot write %s: %s"), shown(edited).c_str(), why.c_str()));
    return kEditFailed;
  }

  // The edited copy and the file, on this host.
  struct Edited final : EditedCopy {
    RunDirectory& dir;
    const std::string& file;
    const std::string& path;
    const ScriptBytes& original;
    mode_t mode;
    const HostCharset& charset;
    Edited(RunDirectory& d, const std::string& f, const std::string& p, const ScriptBytes& o,
           mode_t m, const HostCharset& c)
        : dir(d), file(f), path(p), original(o), mode(m), charset(c) {}
    std::optional<std::string> Text() override {
      std::optional<ScriptBytes> text = dir.Read(kConfigFileName, kWhole);
      if (!text) return std::nullopt;
      return std::move(text->bytes);
    }
    bool FileUnchanged() override { return IdentityOf(file) == original.identity; }
    bool Replace(std::string_view bytes, std::string* reason) override {
      return ReplaceKeepingWhatItWas(file, bytes, reason);
    }
    std::optional<std::string> WriteBeside(std::string_view suffix, std::string_view text,
                                           bool* taken, std::string* reason) override {
      const std::string kept = file + std::string(suffix);
      if (!WriteKept(kept, text, mode, taken, reason)) return std::nullopt;
      return VisibleHostText(kept, charset);
    }
    void CleanUp(bool keep_copy) override {
      if (keep_copy) dir.Keep(kConfigFileName);
    }
    void Check(bool quiet_check) override { RunCheck(path, quiet_check); }
  } host(*dir, file, *path, *original, st.st_mode, charset);

  const std::string editor =
      ChooseEditor(HostSetting("VISUAL"), HostSetting("EDITOR"), "vi");
  std::optional<int> status = RunEditor(editor, edited, start.found);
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
