// The launch script on a Windows disk: its identity is the volume, the file
// index, the size and the write and change times of the file opened without
// following a reparse point.
#include <windows.h>

#include "wrapper/system/script_file-win32.h"
#include "platform/host_rules-win32.h"

namespace zukira::wrapper {
namespace {

using platform::win::WideFromUtf8Shown;

// Splits a count of 100 ns ticks: 25,000,000 gives 2 s and 500,000,000 ns. The count still starts
// in 1601, not 1970, so compare these times only with one another.
timespec FromFileTime(LARGE_INTEGER time) {
  timespec t{};
  t.tv_sec = static_cast<decltype(t.tv_sec)>(time.QuadPart / 10'000'000);
  t.tv_nsec = static_cast<long>(time.QuadPart % 10'000'000) * 100;
  return t;
}

FileIdentity IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  // The change time is only in FILE_BASIC_INFO; the other structure lacks it.
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(file, &info) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    return {};
  }
  FileIdentity id;
  id.present = true;
  // A link was opened as itself, so its reparse attribute shows here and it does not pass as
  // regular.
  id.regular = (info.dwFileAttributes &
                (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
               GetFileType(file) == FILE_TYPE_DISK;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                      info.nFileSizeLow);
  id.modified = FromFileTime(basic.LastWriteTime);
  id.changed = FromFileTime(basic.ChangeTime);
  return id;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Without FILE_FLAG_BACKUP_SEMANTICS a directory could not be opened, and IdentityOf could not
// report one as present but not regular.
HANDLE OpenEntry(const std::string& path, DWORD access) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(WideFromUtf8Shown(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  HANDLE file = OpenEntry(path, FILE_READ_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return {};
  FileIdentity id = IdentityOfHandle(file);
  CloseHandle(file);
  return id;
}

std::optional<ScriptBytes> ReadScript(const std::string& path, std::size_t limit) {
  HANDLE file = OpenEntry(path, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<ScriptBytes> script = ReadScriptFrom(file, limit);
  CloseHandle(file);
  return script;
}

// Reads on from the handle's current position and leaves it open on every return, so the caller
// closes it. ReadFile gets no OVERLAPPED, so the handle must be a synchronous one.
std::optional<ScriptBytes> ReadScriptFrom(void* file, std::size_t limit) {
  ScriptBytes script;
  script.identity = IdentityOfHandle(file);
  if (!script.identity.regular) return std::nullopt;
  char buffer[4096];
  while (script.bytes.size() <= limit) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    script.bytes.append(buffer, got);
  }
  // The last read can overshoot. With limit 5000, a 9000-byte file gives 4096 and then 8192 bytes,
  // which ends the loop, and is cut to 5001: one more than the limit, the sign of a longer file.
  if (script.bytes.size() > limit + 1) script.bytes.resize(limit + 1);
  return script;
}

}  // namespace zukira::wrapper
