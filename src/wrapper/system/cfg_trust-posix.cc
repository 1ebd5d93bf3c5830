// Who may change a configuration file on a POSIX host. The file and the
// directory that holds it must be this user's or root's; neither may be
// written by its group (unless the group is the user's own private group)
// or by others, nor by an access-list entry; the directory may be written
// by others when it is sticky, since then no one but the file's owner may
// rename or remove the file.
//
// Access lists (POSIX ACLs on Linux) are read from the extended attribute
// system.posix_acl_access, whose layout the kernel fixes (a version word,
// then entries of a tag, the permissions and an id): no library is needed.
// It is read only where it could change the answer: on Linux the group bits
// of the mode show the list's mask, which bounds every named entry and the
// owning group's, so with no write bit there no entry can grant writing,
// and with one the group bits already refuse, unless the group is the
// user's private group.
#include "wrapper/system/cfg_trust-posix.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif

namespace zukira::wrapper {
namespace {

using Why = CfgRefusal::Why;

std::string OwnerName(uid_t uid) {
  if (const passwd* entry = getpwuid(uid)) return entry->pw_name;
  return std::to_string(uid);
}

// Whether gid is this user's own private group: the user's primary group,
// named as the user, with no other member listed.
bool IsPrivateGroup(gid_t gid) {
  const passwd* user = getpwuid(geteuid());
  if (user == nullptr || user->pw_gid != gid) return false;
  const std::string name = user->pw_name;
  const group* entry = getgrgid(gid);
  if (entry == nullptr || name != entry->gr_name) return false;
  for (char** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  return true;
}

// Whether the file system of fd makes owners and modes up for its files.
bool HasMadeUpModes([[maybe_unused]] int fd) {
#if defined(__linux__)
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44:      // FAT (msdos, vfat)
    case 0x2011bab0:  // exFAT
    case 0x517b:      // SMB
    case 0xff534d42:  // CIFS
    case 0xfe534d42:  // SMB2
    case 0x5346544e:  // NTFS
      return true;
    default:
      return false;
  }
#else
  return false;
#endif
}

// Whether an entry of the access list of fd lets another user than this
// one (and than the user's private group) write the file.
bool AccessListLetsOthersWrite([[maybe_unused]] int fd, [[maybe_unused]] const struct stat& st) {
#if defined(__linux__)
  std::vector<unsigned char> list(4 + 8 * 64);
  ssize_t n = fgetxattr(fd, "system.posix_acl_access", list.data(), list.size());
  if (n < 0 && errno == ERANGE) {
    n = fgetxattr(fd, "system.posix_acl_access", nullptr, 0);
    if (n > 0) {
      list.resize(static_cast<std::size_t>(n));
      n = fgetxattr(fd, "system.posix_acl_access", list.data(), list.size());
    }
  }
  if (n < 0 && errno == EBADF) {
    // A descriptor opened only to stand for its file (O_PATH).
    const std::string at = "/proc/self/fd/" + std::to_string(fd);
    n = getxattr(at.c_str(), "system.posix_acl_access", list.data(), list.size());
  }
  if (n < 4) return false;  // no list: the mode says it all
  auto word16 = [&](std::size_t at) {
    return static_cast<unsigned>(list[at] | (list[at + 1] << 8));
  };
  auto word32 = [&](std::size_t at) {
    return static_cast<unsigned long>(list[at]) | (static_cast<unsigned long>(list[at + 1]) << 8) |
           (static_cast<unsigned long>(list[at + 2]) << 16) |
           (static_cast<unsigned long>(list[at + 3]) << 24);
  };
  constexpr unsigned kUser = 0x02, kGroupObject = 0x04, kGroup = 0x08, kMask = 0x10,
                     kOther = 0x20, kWrite = 0x02;
  const std::size_t end = static_cast<std::size_t>(n);
  bool mask_writes = true;
  for (std::size_t at = 4; at + 8 <= end; at += 8) {
    if (word16(at) == kMask) mask_writes = (word16(at + 2) & kWrite) != 0;
  }
  for (std::size_t at = 4; at + 8 <= end; at += 8) {
    if ((word16(at + 2) & kWrite) == 0) continue;
    const unsigned tag = word16(at);
    const unsigned long id = word32(at + 4);
    if (tag == kOther) return true;
    if (!mask_writes) continue;
    if (tag == kUser && id != geteuid()) return true;
    if (tag == kGroupObject && !IsPrivateGroup(st.st_gid)) return true;
    if (tag == kGroup && !IsPrivateGroup(static_cast<gid_t>(id))) return true;
  }
#endif
  return false;
}

// The rules for one file or directory open as fd.
std::optional<CfgRefusal> Judge(int fd, const struct stat& st, const std::string& path,
                                bool directory) {
  CfgRefusal refusal;
  refusal.directory = directory;
  refusal.path = path;
  refusal.mode = static_cast<unsigned>(st.st_mode & 07777);
  auto refused = [&](Why why) {
    refusal.why = why;
    refusal.owner = OwnerName(st.st_uid);
    refusal.made_up_modes = HasMadeUpModes(fd);
    return std::optional<CfgRefusal>(refusal);
  };
  if (st.st_uid != geteuid() && st.st_uid != 0) return refused(Why::kOwner);
  if (directory && (st.st_mode & S_ISVTX) != 0) return std::nullopt;
  if ((st.st_mode & S_IWOTH) != 0) return refused(Why::kWritable);
  if ((st.st_mode & S_IWGRP) != 0) {
    if (!IsPrivateGroup(st.st_gid)) return refused(Why::kWritable);
    if (AccessListLetsOthersWrite(fd, st)) return refused(Why::kAccessList);
  }
  return std::nullopt;
}

// The path of the file open as fd, links resolved: the kernel's name for
// it, else the path it was opened by, made real.
std::string RealPathOf(int fd, const std::string& host_path) {
  char buffer[PATH_MAX];
#if defined(__linux__)
  const std::string at = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(at.c_str(), buffer, sizeof buffer - 1);
  if (n > 0 && buffer[0] == '/') return std::string(buffer, static_cast<std::size_t>(n));
#else
  (void)fd;
#endif
  if (realpath(host_path.c_str(), buffer) != nullptr) return buffer;
  return host_path;
}

}  // namespace

std::optional<CfgRefusal> RefusalOf(int fd, const struct stat& st, const std::string& host_path) {
  if (std::optional<CfgRefusal> refusal = Judge(fd, st, host_path, false)) return refusal;
  // The directory that holds the file itself (a link's target), and the
  // one that holds the name that was opened, when that is another: each
  // checked on a descriptor of its own, seen to hold that very entry.
  struct stat target_dir {};
  bool have_target_dir = false;
  const std::string real_path = RealPathOf(fd, host_path);
  std::vector<std::string> paths = {real_path};
  if (host_path != real_path) paths.push_back(host_path);
  for (const std::string& path : paths) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0 && errno == EACCES) dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat held {};
    struct stat entry {};
    const bool seen = dir_fd >= 0 && fstat(dir_fd, &held) == 0 &&
                      fstatat(dir_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    std::optional<CfgRefusal> refusal;
    if (!have_target_dir) {
      // The target's directory must hold the very file that is read.
      if (!seen || entry.st_dev != st.st_dev || entry.st_ino != st.st_ino) {
        refusal = CfgRefusal{.why = Why::kMoved, .path = host_path};
      } else {
        refusal = Judge(dir_fd, held, dir, true);
        target_dir = held;
        have_target_dir = true;
      }
    } else if (!seen) {
      refusal = CfgRefusal{.why = Why::kMoved, .path = host_path};
    } else if (held.st_dev != target_dir.st_dev || held.st_ino != target_dir.st_ino) {
      refusal = Judge(dir_fd, held, dir, true);
    }
    if (dir_fd >= 0) close(dir_fd);
    if (refusal) return refusal;
  }
  if (st.st_size > kMaxCfgBytes) {
    return CfgRefusal{.why = Why::kTooLarge, .path = host_path, .size = st.st_size};
  }
  return std::nullopt;
}

std::optional<CfgRefusal> RefusalOfFile(const std::string& host_path) {
  int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<CfgRefusal> refusal;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) refusal = RefusalOf(fd, st, host_path);
  close(fd);
  return refusal;
}

std::optional<CfgRefusal> DirectoryRefusalOf(int dir_fd, const std::string& path) {
  struct stat st {};
  if (fstat(dir_fd, &st) != 0) return std::nullopt;
  return Judge(dir_fd, st, path, true);
}

}  // namespace zukira::wrapper
