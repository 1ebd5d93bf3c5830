// The launch script on disk: its identity and its bytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace zukira::wrapper {

// What tells one file from another, and a file from itself rewritten: the
// device and inode (on Windows the volume and the file index), the size, and
// the modification and change times with their nanoseconds (on Windows the
// last write and change times, in 100 ns). A script rewritten in place within
// the same second, or replaced by a new file of the same size, still differs.
struct FileIdentity {
  bool present = false;
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& other) const {
    auto same_time = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (present != other.present) return false;
    if (!present) return true;
    return regular == other.regular && device == other.device && inode == other.inode &&
           size == other.size && same_time(modified, other.modified) &&
           same_time(changed, other.changed);
  }
};

// The identity of the directory entry itself (a symbolic link is not
// followed); absent when nothing is there.
FileIdentity IdentityOf(const std::string& path);

struct ScriptBytes {
  FileIdentity identity;  // of the file that was read
  std::string bytes;      // at most limit + 1 bytes
};

// Reads a regular file of this user's, never through a symbolic link,
// without blocking on a FIFO; nothing when it cannot be opened, is not a
// regular file or belongs to another user.
std::optional<ScriptBytes> ReadScript(const std::string& path, std::size_t limit);

}  // namespace zukira::wrapper
