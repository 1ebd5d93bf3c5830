// The wrapper's own reading of a configuration file on Windows. Opening a
// file never waits: a named pipe with no free instance fails at once, and a
// console, a device or a pipe that opens is refused before a byte is read
// (a regular file on a disk is what the program reads). Reads of a disk file
// never wait either; a break is checked between any two blocks.
#include <windows.h>

#include "platform/host_rules-win32.h"
#include "wrapper/system/cfg_read.h"

namespace zukira::wrapper {

CfgReadEnd ReadConfiguration(const std::string& host_path,
                             const std::function<bool()>& interrupted,
                             const std::function<void(LineReader::Source)>& use,
                             bool any_file, Refused) {
  HANDLE file = CreateFileW(platform::win::WideFromUtf8Shown(host_path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {CfgRead::kCannotOpen, static_cast<int>(GetLastError())};
  }
  const DWORD type = GetFileType(file);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // A pipe named by the user is read too, with a break check while it has
  // nothing to give; a console or another device never.
  const bool pipe = any_file && type == FILE_TYPE_PIPE;
  if (!regular && !pipe) {
    CloseHandle(file);
    return {CfgRead::kNotRegular, 0};
  }
  CfgReadEnd end;
  // A file too large to read in a moment is not read (its size as the file
  // system gives it: a sparse file's holes count).
  LARGE_INTEGER file_size{};
  if (regular && GetFileSizeEx(file, &file_size) && file_size.QuadPart > kMaxCfgBytes) {
    CloseHandle(file);
    end.how = CfgRead::kRefused;
    end.refusal = CfgRefusal{.why = CfgRefusal::Why::kTooLarge, .path = host_path,
                             .size = file_size.QuadPart};
    return end;
  }
  LineReader::Source source = [&](std::span<char> buffer) {
    using Result = platform::DosResult<std::size_t>;
    while (true) {
      if (interrupted()) {
        end.how = CfgRead::kInterrupted;
        end.error = ERROR_OPERATION_ABORTED;
        return Result{std::nullopt, platform::DosError::kIoError};
      }
      if (pipe) {
        DWORD waiting = 0;
        if (PeekNamedPipe(file, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0) {
          Sleep(50);
          continue;
        }
      }
      const DWORD size = static_cast<DWORD>(buffer.size() < 0x40000000 ? buffer.size()
                                                                       : 0x40000000);
      DWORD got = 0;
      if (ReadFile(file, buffer.data(), size, &got, nullptr)) {
        return Result{static_cast<std::size_t>(got), platform::DosError::kIoError};
      }
      const DWORD error = GetLastError();
      // The writer of a pipe that has gone (closed, or disconnected by the
      // server of a named pipe): its end.
      if (pipe && (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)) {
        return Result{0, platform::DosError::kIoError};
      }
      end.how = CfgRead::kReadFailed;
      end.error = static_cast<int>(error);
      return Result{std::nullopt, platform::DosError::kIoError};
    }
  };
  ReadThrough(use, std::move(source), end, ERROR_FILE_TOO_LARGE);
  CloseHandle(file);
  return end;
}

}  // namespace zukira::wrapper
