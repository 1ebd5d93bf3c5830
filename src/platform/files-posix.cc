// Files and the printer on the host.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <limits>
#include <memory>

#include "platform/dos-posix.h"
#include "platform/file_write-posix.h"
#include "platform/tree-posix.h"

namespace zukira::platform {

// stat follows links, so the kind is that of the file at the end. A path that runs through a plain
// file (ENOTDIR) counts as missing; a loop of links falls to kError.
HostTree::Kind PosixTree::KindOf(const std::string& host_path) {
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR: return Kind::kMissing;
      case EACCES: return Kind::kDenied;
      case ENAMETOOLONG: return Kind::kTooLong;
      default: return Kind::kError;
    }
  }
  if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  return Kind::kSpecial;
}

void PosixTree::ForEachName(const std::string& host_dir,
                            const std::function<void(std::string_view)>& each) {
  ForEachNameOfLength(host_dir, 0, std::numeric_limits<std::size_t>::max(), each);
}

void PosixTree::ForEachNameOfLength(const std::string& host_dir, std::size_t shortest,
                                    std::size_t longest,
                                    const std::function<void(std::string_view)>& each) {
  auto wanted = [&](const char* name) {
    bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    if (dots) return;
    std::string_view n(name);
    if (n.size() >= shortest && n.size() <= longest) each(n);
  };
#if defined(__linux__)
  // The entries as the system hands them out, without the directory stream's
  // look at the directory's block size: one call fewer for every listing.
  // Each name is handed on where it lies in the block, which every listing
  // of this tree reuses. The kernel makes each record the name, its NUL and
  // the fields before it, rounded up to 8 bytes: a record too short or too
  // long for the lengths asked for is passed over unread.
  constexpr std::size_t kBefore = offsetof(dirent64, d_name) + 1;
  auto record = [&](std::size_t length) { return (kBefore + length + 7) & ~std::size_t{7}; };
  const std::size_t fewest = record(shortest);
  const std::size_t most = longest < 4096 ? record(longest) : std::numeric_limits<std::size_t>::max();
  int fd = open(host_dir.empty() ? "." : host_dir.c_str(),
                O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (!entries_) entries_ = std::make_unique_for_overwrite<char[]>(kEntryBytes);
  while (true) {
    ssize_t got = getdents64(fd, entries_.get(), kEntryBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      auto* entry = reinterpret_cast<dirent64*>(entries_.get() + at);
      at += entry->d_reclen;
      if (entry->d_reclen >= fewest && entry->d_reclen <= most) wanted(entry->d_name);
    }
  }
  close(fd);
#else
  DIR* dir = opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) wanted(entry->d_name);
  closedir(dir);
#endif
}

std::string PosixTree::CurrentDirectory() {
  std::string buffer(4096, '\0');
  // ERANGE means that the path did not fit, so the buffer doubles, from 4096 to 8192 and on. Other
  // failures fall back to ".".
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the string at getcwd's terminator; otherwise the unused zero bytes would count as part of
  // the path.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

namespace {

// Whether another process holds a write lock on the open file: a read lock
// over the whole file is asked for, and only a write lock stands in its way.
// A write lock needs a descriptor open for writing, so no one who may only
// read the file can stop the program with it; flock locks are not asked
// about at all. Nothing is locked by the question.
bool HeldForWriting(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
#ifdef F_OFD_GETLK
  // Asked for this open file, so that both kinds of fcntl lock (a process's
  // and an open file's) are seen.
  if (fcntl(fd, F_OFD_GETLK, &lock) == 0) return lock.l_type != F_UNLCK;
  lock.l_type = F_RDLCK;
#endif
  // A file system that cannot tell (no lock service) holds no lock that
  // the program could wait for: the file is read.
  return fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace

DosResult<FileHandle> PosixDos::OpenRead(std::string_view dos_path) {
  auto fail = [](DosError e) { return DosResult<FileHandle>{std::nullopt, e}; };
  auto resolved = resolver_->ResolveExisting(dos_path);
  if (!resolved.ok()) return fail(resolved.error);
  // O_NONBLOCK: should the name have turned into a FIFO since it was looked
  // at, the open still returns at once, and the check below refuses it.
  int fd = open(resolved.value->c_str(),
                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    switch (errno) {
      case ENOENT: return fail(DosError::kFileNotFound);
      case ENOTDIR:
      case ELOOP: return fail(DosError::kPathNotFound);
      case EACCES:
      case EPERM:
      case EISDIR: return fail(DosError::kAccessDenied);
      case ENAMETOOLONG: return fail(DosError::kBadFileName);
      case ENXIO:
      case ENODEV: return fail(DosError::kDevice);
      default: return fail(DosError::kIoError);
    }
  }
  struct stat st {};
  DosError refusal = DosError::kIoError;
  bool refused = false;
  if (fstat(fd, &st) != 0) {
    refused = true;
  } else if (S_ISDIR(st.st_mode)) {
    refused = true;
    refusal = DosError::kAccessDenied;
  } else if (!S_ISREG(st.st_mode)) {
    refused = true;
    refusal = DosError::kDevice;
  } else if (HeldForWriting(fd)) {
    refused = true;
    refusal = DosError::kSharingViolation;
  }
  if (refused) {
    close(fd);
    return fail(refusal);
  }
  // O_NONBLOCK may stay: a regular file's reads never wait for it.
  files_.push_back(fd);
  return {FileHandle{static_cast<int>(files_.size() - 1)}, DosError::kIoError};
}

// One call may return fewer bytes than the buffer holds, and zero at the end of the file. Only an
// interrupted read is tried again.
DosResult<std::size_t> PosixDos::Read(FileHandle file, std::span<char> buffer) {
  if (file.id < 0 || static_cast<std::size_t>(file.id) >= files_.size() ||
      files_[static_cast<std::size_t>(file.id)] < 0) {
    return {std::nullopt, DosError::kIoError};
  }
  int fd = files_[static_cast<std::size_t>(file.id)];
  while (true) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n >= 0) return {static_cast<std::size_t>(n), DosError::kIoError};
    if (errno != EINTR) return {std::nullopt, DosError::kIoError};
  }
}

// The slot stays in files_ as -1, so the ids of other open files keep their meaning, a second
// Close does nothing and a later Read fails.
void PosixDos::Close(FileHandle file) {
  if (file.id < 0 || static_cast<std::size_t>(file.id) >= files_.size()) return;
  int& fd = files_[static_cast<std::size_t>(file.id)];
  if (fd >= 0) close(fd);
  fd = -1;
}

std::optional<DosError> PosixDos::PrinterWrite(std::string_view bytes) {
  if (!printer_path_) return DosError::kDeviceTimeout;
  if (printer_fd_ < 0) {
    printer_fd_ = open(printer_path_->c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY |
                           O_CLOEXEC,
                       0666);
    if (printer_fd_ < 0) {
      // A FIFO without a reader: the printer does not answer.
      return errno == ENXIO ? DosError::kDeviceTimeout : DosError::kIoError;
    }
    fcntl(printer_fd_, F_SETFL, fcntl(printer_fd_, F_GETFL) & ~O_NONBLOCK);
  }
  if (WriteAll(printer_fd_, bytes)) return std::nullopt;
  return errno == ENOSPC || errno == EDQUOT ? DosError::kOutOfPaper : DosError::kIoError;
}

}  // namespace zukira::platform
