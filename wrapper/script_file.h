// The launch script on disk: whether this run's program wrote it anew, its
// bytes, its removal, and the lock that keeps wrapper runs in one directory
// from reading each other's scripts.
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

// Reads a regular file, never through a symbolic link, without blocking on a
// FIFO; nothing when it cannot be opened or is not a regular file.
std::optional<ScriptBytes> ReadScript(const std::string& path, std::size_t limit);

// Removes the file when its entry is still the file with this identity.
void RemoveIfSame(const std::string& path, const FileIdentity& identity);

// An exclusive lock on the current directory (on Windows a mutex named after
// the directory), held by one wrapper run from before its program starts
// until the script is read and removed. A run
// that finds it taken waits; after a second it says so once on standard
// error. Where the directory cannot be locked (not readable, a file system
// without locks) the run goes on without it: a script of another run is
// then still refused by its name.
class DirectoryLock {
 public:
  // interrupted is asked while waiting; when it turns true the wait ends
  // without the lock.
  explicit DirectoryLock(bool (*interrupted)());
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  bool held() const { return held_; }
  void Release();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the mutex that plays the lock
#else
  int fd_ = -1;  // the directory, open for its flock
#endif
  bool held_ = false;
};

}  // namespace zukira::wrapper
