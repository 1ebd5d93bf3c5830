// Files and the printer on the Windows host.
#include <algorithm>

#include "platform/dos-win32.h"
#include "platform/file_write-win32.h"
#include "platform/host_rules-win32.h"

namespace zukira::platform {
namespace {

// "C:\DOS\CON" gives "CON", so a device name is recognised behind a directory too. A path that
// ends in a separator gives an empty name.
std::string_view LastName(std::string_view host_path) {
  std::size_t separator = host_path.find_last_of("\\/");
  return separator == std::string_view::npos ? host_path
                                             : host_path.substr(separator + 1);
}

// Unreachable network names count as missing, like absent files. Codes not listed become kError,
// which KindOf turns into kMissing when it was following a link.
HostTree::Kind KindOfError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return HostTree::Kind::kMissing;
    case ERROR_ACCESS_DENIED: return HostTree::Kind::kDenied;
    // A name that the host refuses, too long or with a byte Windows keeps
    // for itself: a bad file name.
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return HostTree::Kind::kTooLong;
    default: return HostTree::Kind::kError;
  }
}

// The directory bit is tested first and so decides when several bits are set; what has neither bit
// is a file.
HostTree::Kind KindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return HostTree::Kind::kDirectory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return HostTree::Kind::kSpecial;
  return HostTree::Kind::kFile;
}

}  // namespace

HostTree::Kind WindowsTree::KindOf(const std::string& host_path) {
  // A device name is never opened, nor asked about.
  if (win::IsDeviceName(LastName(host_path))) return Kind::kSpecial;
  auto wide = win::WideFromUtf8(host_path);
  if (!wide) return Kind::kMissing;  // bytes that name no Windows file
  DWORD attributes = GetFileAttributesW(wide->c_str());
  // The error code is read straight away, before another API call can replace it.
  if (attributes == INVALID_FILE_ATTRIBUTES) return KindOfError(GetLastError());
  // Attributes describe the link itself, not its target, so only reparse points need the costlier
  // open below; other names are answered from the attributes alone.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return KindOfAttributes(attributes);
  }
  // A link is followed to what it names.
  HANDLE handle = CreateFileW(wide->c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Only errors without a kind of their own are taken for a dangling link: a denied target stays
    // kDenied.
    Kind kind = KindOfError(GetLastError());
    return kind == Kind::kError ? Kind::kMissing : kind;  // a dangling link
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known ? KindOfAttributes(info.dwFileAttributes) : Kind::kError;
}

void WindowsTree::ForEachName(const std::string& host_dir,
                              const std::function<void(std::string_view)>& each) {
  auto wide = win::WideFromUtf8(host_dir.empty() ? "." : host_dir);
  if (!wide) return;
  if (!wide->empty() && wide->back() != L'\\' && wide->back() != L'/') *wide += L'\\';
  *wide += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(wide->c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring_view name(found.cFileName);
    if (name != L"." && name != L"..") each(win::Utf8FromWide(name));
  } while (FindNextFileW(find, &found) != 0);
  FindClose(find);
}

std::string WindowsTree::CurrentDirectory() {
  // With no buffer the call returns the size needed, terminator included; the second call returns
  // the length without it. For "C:\DOS" that is 7, then 6, and the resize drops the terminator.
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return ".";
  std::wstring buffer(n, L'\0');
  n = GetCurrentDirectoryW(n, buffer.data());
  buffer.resize(n);
  return win::Utf8FromWide(buffer);
}

// Resolves and opens the name, then examines the open handle. A refused handle is closed before
// the return, so files_ receives only disk files that passed every check.
DosResult<FileHandle> WindowsDos::OpenRead(std::string_view dos_path) {
  auto fail = [](DosError e) { return DosResult<FileHandle>{std::nullopt, e}; };
  auto resolved = resolver_->ResolveExisting(dos_path);
  if (!resolved.ok()) return fail(resolved.error);
  // Checked before CreateFileW, which would open the device itself for such a name, whatever
  // directory stands before it.
  if (win::IsDeviceName(LastName(*resolved.value))) return fail(DosError::kDevice);
  auto wide = win::WideFromUtf8(*resolved.value);
  if (!wide) return fail(DosError::kFileNotFound);
  // Others may read, write and rename the file while it is open, as on DOS
  // with sharing loaded; a process that holds it without sharing refuses.
  HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(win::DosErrorOfOpen(GetLastError()));
  DosError refusal = DosError::kIoError;
  bool refused = false;
  BY_HANDLE_FILE_INFORMATION info{};
  // Pipes and consoles are sorted out first, since the file information asked for next is meant
  // for disk files.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    refused = true;
    refusal = DosError::kDevice;
  } else if (GetFileInformationByHandle(file, &info) == 0) {
    refused = true;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    refused = true;
    refusal = DosError::kAccessDenied;
  } else {
    // Another process's exclusive lock: a shared lock of the whole file
    // that may not wait tells it, and is given back at once.
    OVERLAPPED at{};
    // Without the exclusive flag this asks for a shared lock, which clashes only with another's
    // exclusive one. Just the codes of such a clash refuse the open; a lock that fails for another
    // reason, as where locks are not supported, lets it go on.
    if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) == 0) {
      DWORD error = GetLastError();
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION ||
          error == ERROR_IO_PENDING) {
        refused = true;
        refusal = DosError::kSharingViolation;
      }
    } else {
      UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
    }
  }
  if (refused) {
    CloseHandle(file);
    return fail(refusal);
  }
  // The handle given out is the position in files_, so entries must not be removed or moved while
  // ids are in use.
  files_.push_back(file);
  return {FileHandle{static_cast<int>(files_.size() - 1)}, DosError::kIoError};
}

// An id out of range or already closed gives kIoError. A count of zero is a success and marks the
// end of the file.
DosResult<std::size_t> WindowsDos::Read(FileHandle file, std::span<char> buffer) {
  if (file.id < 0 || static_cast<std::size_t>(file.id) >= files_.size() ||
      files_[static_cast<std::size_t>(file.id)] == INVALID_HANDLE_VALUE) {
    return {std::nullopt, DosError::kIoError};
  }
  HANDLE handle = files_[static_cast<std::size_t>(file.id)];
  // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB; a larger buffer is filled
  // only in part, and the returned count says how far.
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 30));
  DWORD n = 0;
  if (ReadFile(handle, buffer.data(), want, &n, nullptr) == 0) {
    return {std::nullopt, DosError::kIoError};
  }
  return {static_cast<std::size_t>(n), DosError::kIoError};
}

// Marks the slot instead of erasing it: other ids stay valid, and closing the same id again does
// nothing.
void WindowsDos::Close(FileHandle file) {
  if (file.id < 0 || static_cast<std::size_t>(file.id) >= files_.size()) return;
  HANDLE& handle = files_[static_cast<std::size_t>(file.id)];
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

std::optional<DosError> WindowsDos::PrinterWrite(std::string_view bytes) {
  if (!printer_path_) return DosError::kDeviceTimeout;
  if (printer_ == INVALID_HANDLE_VALUE) {
    auto wide = win::WideFromUtf8(*printer_path_);
    if (!wide) return DosError::kIoError;
    printer_ = CreateFileW(wide->c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (printer_ == INVALID_HANDLE_VALUE) {
      // A pipe that nobody serves: the printer does not answer.
      DWORD error = GetLastError();
      return error == ERROR_PIPE_BUSY ? DosError::kDeviceTimeout : DosError::kIoError;
    }
  }
  if (WriteAll(printer_, bytes)) return std::nullopt;
  DWORD error = GetLastError();
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return DosError::kOutOfPaper;
  return DosError::kIoError;
}

}  // namespace zukira::platform
