// The run directory on a Unix host.
//
// The place: $XDG_RUNTIME_DIR when it is the user's own of mode 0700, else
// $TMPDIR, else /tmp, each only when it is an absolute path, owned by the
// user or root, and sticky when others may write it (so that no one else
// can rename or replace what the user makes there). The place is opened and
// checked on its descriptor; the directory is made relative to it under a
// umask of 077, opened without following a link, checked to be the user's
// directory, and set to 0700 whatever the umask. From then on the place and
// the directory are reached only through their descriptors: the program
// stands in it by fchdir, the script is read and the entries removed
// relative to it, and the directory itself goes last, by its name in the
// place, only while that name is still this directory.
//
// A run holds a lock on its directory for its whole life. A later run in
// the same place removes the run directories of the same user whose lock
// it can take and that nothing has touched for ten minutes, which killed
// runs left; it looks at most once an hour, as a stamp file of the user's in
// the place records.
#include "wrapper/system/run_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "dispatch/launch.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n-posix.h"
#include "wrapper/text/i18n.h"
#include "wrapper/system/script_file-posix.h"
#include "wrapper/system/write-posix.h"

namespace zukira::wrapper {
namespace {

constexpr std::string_view kRunPrefix = "zukira.";
constexpr std::string_view kEditPrefix = "zukira-edit.";
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;  // as mkdtemp's XXXXXX
constexpr int kTries = 100;
constexpr std::time_t kLeftFor = 10 * 60;     // a run directory this old is a killed run's
constexpr std::time_t kLookEvery = 60 * 60;   // between two looks for them in one place

struct Place {
  std::string shown;  // the place in a reason: "TMPDIR=/x" or "/tmp"
  std::string path;
  bool private_only;  // $XDG_RUNTIME_DIR: the user's alone
};

std::vector<Place> Places() {
  std::vector<Place> places;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    std::optional<std::string> value = HostSetting(name);
    if (value && !value->empty()) {
      places.push_back({std::string(name) + "=" + *value, *value,
                        std::string_view(name) == "XDG_RUNTIME_DIR"});
    }
  }
  places.push_back({"/tmp", "/tmp", false});
  return places;
}

// The place open as a descriptor, or -1 with the reason it is refused.
int OpenPlace(const Place& place, std::string* refusal) {
  if (!place.path.starts_with('/')) {
    *refusal = _("not an absolute path");
    return -1;
  }
  int fd = open(place.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *refusal = ErrorText(errno);
    return -1;
  }
  struct stat st {};
  const uid_t user = geteuid();
  if (fstat(fd, &st) != 0) {
    *refusal = ErrorText(errno);
  } else if (place.private_only && (st.st_uid != user || (st.st_mode & 077) != 0)) {
    *refusal = Format(_("not a directory of yours of mode 0700 (owner %ld, mode %04o)"),
                      static_cast<long>(st.st_uid), static_cast<unsigned>(st.st_mode & 07777));
  } else if (st.st_uid != user && st.st_uid != 0) {
    *refusal = Format(_("owned by user %ld, neither you nor root"), static_cast<long>(st.st_uid));
  } else if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0) {
    *refusal = Format(_("others may write it and it is not sticky (mode %04o)"),
                      static_cast<unsigned>(st.st_mode & 07777));
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

std::string RandomName(std::string_view prefix) {
  static std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name(prefix);
  for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[pick(source)];
  return name;
}

bool IsRunDirectoryName(std::string_view name) {
  if (!name.starts_with(kRunPrefix) || name.size() != kRunPrefix.size() + kRandomLetters) {
    return false;
  }
  return name.substr(kRunPrefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in the place is the directory open as fd.
bool StillNamed(int place, const std::string& name, int fd) {
  struct stat entry {};
  struct stat held {};
  return fstatat(place, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &held) == 0 && SameFile(entry, held);
}

// A new directory in the place, open as a descriptor; -1 with errno.
int MakeIn(int place, std::string_view prefix, std::string* name) {
  const mode_t umask_found = umask(077);
  int made = -1;
  for (int tries = 0; tries < kTries; ++tries) {
    *name = RandomName(prefix);
    made = mkdirat(place, name->c_str(), 0700);
    if (made == 0 || errno != EEXIST) break;
  }
  const int error = errno;
  umask(umask_found);
  if (made != 0) {
    errno = error;
    return -1;
  }
  // What is opened is what was made: a link or another file put in its place
  // meanwhile is refused, and the directory's mode is 0700 whatever the
  // umask made it.
  int fd = openat(place, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    errno = EEXIST;
    return -1;
  }
  if (fchmod(fd, 0700) != 0) {
    const int failed = errno;
    close(fd);
    errno = failed;
    return -1;
  }
  return fd;
}

// The names in the directory open as fd, "." and ".." left out, listed
// through a descriptor of its own opened relative to fd.
std::vector<std::string> NamesIn(int fd) {
  std::vector<std::string> names;
  int listing = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

// Removes everything in the directory open as fd but the entry kept.
// Entries are never followed through a symbolic link: a link is removed as
// a name, and a subdirectory is opened without following one, emptied
// through its own descriptor and removed.
void Empty(int fd, std::string_view kept) {
  for (const std::string& name : NamesIn(fd)) {
    if (name == kept) continue;
    if (unlinkat(fd, name.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) continue;
    int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    Empty(sub, {});
    close(sub);
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
}

// Removes the directory open as fd, named name in the place, with all it
// holds. The launch script, all that a run leaves there, goes first, and
// only a directory that still holds something else is listed. The name
// itself is removed only while it is this directory; should it have been
// swapped for something else, that fails harmlessly.
void Remove(int place, const std::string& name, int fd) {
  unlinkat(fd, std::string(kLaunchScript).c_str(), 0);
  if (StillNamed(place, name, fd) && unlinkat(place, name.c_str(), AT_REMOVEDIR) == 0) return;
  Empty(fd, {});
  if (StillNamed(place, name, fd)) unlinkat(place, name.c_str(), AT_REMOVEDIR);
}

// The run directories of this user in the place that killed runs left: no
// lock on them, untouched for kLeftFor. The stamp file records the last
// look, so that most runs only look at the stamp.
void RemoveLeftBehind(int place) {
  const uid_t user = geteuid();
  const std::time_t now = std::time(nullptr);
  const std::string stamp = ".zukira-swept-" + std::to_string(user);
  struct stat st {};
  if (fstatat(place, stamp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_uid == user && st.st_mtime <= now && now - st.st_mtime < kLookEvery) {
    return;
  }
  int mark = openat(place, stamp.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (mark >= 0) {
    if (fstat(mark, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user) {
      futimens(mark, nullptr);
    }
    close(mark);
  }
  for (const std::string& name : NamesIn(place)) {
    if (!IsRunDirectoryName(name)) continue;
    if (fstatat(place, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != user) {
      continue;
    }
    int fd = openat(place, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Looked at again through the descriptor: the directory that is
    // emptied is the one whose owner and age were seen.
    if (fstat(fd, &st) == 0 && st.st_uid == user && now - st.st_mtime >= kLeftFor &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      Remove(place, name, fd);
    }
    close(fd);
  }
}

// The directory named name in the place, both held open: when it goes,
// the directory is emptied but for the entry kept, or removed.
class PosixHold final : public RunDirectory::Hold {
 public:
  PosixHold(std::string name, int fd, int place) : name_(std::move(name)), fd_(fd), place_(place) {}
  PosixHold(const PosixHold&) = delete;
  PosixHold& operator=(const PosixHold&) = delete;
  ~PosixHold() override {
    if (kept_.empty()) {
      Remove(place_, name_, fd_);
    } else {
      Empty(fd_, kept_);
    }
    close(fd_);
    close(place_);
  }

  std::intptr_t handle() const override { return fd_; }

  RunDirectory::State Look() const override {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_nlink == 0) return RunDirectory::State::kVanished;
    if (faccessat(fd_, ".", R_OK | W_OK | X_OK, AT_EACCESS) != 0) {
      return RunDirectory::State::kCannotEnter;
    }
    return RunDirectory::State::kThere;
  }

  std::optional<ScriptBytes> Read(std::string_view name, std::size_t limit) const override {
    return ReadScriptAt(fd_, std::string(name), limit);
  }

  bool WriteNew(std::string_view name, std::string_view bytes, std::string* why) const override {
    const std::string file(name);
    int fd = openat(fd_, file.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0 && CloseWritten(fd, WriteAll(fd, bytes))) return true;
    const int error = errno;
    if (fd >= 0) unlinkat(fd_, file.c_str(), 0);
    *why = ErrorText(error);
    return false;
  }

  void Keep(std::string_view name) override { kept_ = name; }

 private:
  std::string name_;  // its name in the place
  int fd_;
  int place_;
  std::string kept_;
};

}  // namespace

std::optional<RunDirectory> RunDirectory::Make(Purpose purpose, std::string* why) {
  std::vector<std::string> reasons;
  for (const Place& place : Places()) {
    std::string refusal;
    int place_fd = OpenPlace(place, &refusal);
    if (place_fd < 0) {
      reasons.push_back(place.shown + ": " + refusal);
      continue;
    }
    std::string name;
    int fd = MakeIn(place_fd, purpose == Purpose::kRun ? kRunPrefix : kEditPrefix, &name);
    if (fd < 0) {
      reasons.push_back(place.shown + ": " + ErrorText(errno));
      close(place_fd);
      continue;
    }
    if (purpose == Purpose::kRun) {
      // Held for the run's life: a later run leaves it alone.
      flock(fd, LOCK_EX | LOCK_NB);
      RemoveLeftBehind(place_fd);
    }
    std::string path = place.path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") path += '/';
    return RunDirectory(path + name, std::make_unique<PosixHold>(name, fd, place_fd));
  }
  if (why != nullptr) {
    why->clear();
    for (const std::string& reason : reasons) *why += (why->empty() ? "" : "; ") + reason;
  }
  return std::nullopt;
}

}  // namespace zukira::wrapper
