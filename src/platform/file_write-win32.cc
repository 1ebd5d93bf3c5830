/*
 * Writes a file whole on Windows: the bytes go to a temporary file in the target's directory,
 * which takes the target's name only after it is written and closed. A failure at any step after
 * creation deletes the temporary file and leaves that step's code for GetLastError.
 */
#include "platform/file_write-win32.h"

#include <algorithm>

namespace zukira::platform {

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    // WriteFile counts in a 32-bit DWORD, so a larger size_t is cut to 65536 bytes a turn.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
    if (WriteFile(handle, bytes.data(), chunk, &n, nullptr) == 0 || n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

bool ReplaceFile(const std::wstring& target, std::string_view bytes, Durability durability) {
  std::size_t separator = target.find_last_of(L"\\/");
  // The separator stays: "C:\x" gives "C:\", while "C:" alone would mean that drive's current
  // directory.
  const std::wstring dir =
      separator == std::wstring::npos ? L"." : target.substr(0, separator + 1);
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempFileNameW(dir.c_str(), L"zuk", 0, temp) == 0) return false;
  const bool lasting = durability == Durability::kLasting;
  // GetTempFileNameW with 0 has already created the file, so it is opened as an existing one.
  HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE && WriteAll(file, bytes) &&
            (!lasting || FlushFileBuffers(file) != 0);
  DWORD error = ok ? 0 : GetLastError();
  if (file != INVALID_HANDLE_VALUE && CloseHandle(file) == 0 && ok) {
    ok = false;
    error = GetLastError();
  }
  if (ok) {
    ok = lasting ? ReplaceFileW(target.c_str(), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                nullptr, nullptr) != 0
                 : MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp);
    SetLastError(error);
  }
  return ok;
}

}  // namespace zukira::platform
