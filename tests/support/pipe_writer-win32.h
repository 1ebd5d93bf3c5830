// A named pipe of a test's own and its writer, for the readings that wait
// on a pipe: once a reader connects, the writer waits a moment (the reader
// waits for the first bytes), writes its bytes and lets go of its end,
// closing it, or disconnecting it first.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/host_rules-win32.h"

namespace zukira::wrapper::test_pipes {

inline HANDLE NewPipe(const std::string& name) {
  return CreateNamedPipeW(platform::win::WideFromUtf8Shown(name).c_str(), PIPE_ACCESS_OUTBOUND,
                          PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
}

enum class WriterEnd { kCloses, kDisconnects };

// The writer owns server from now on, and closes it.
inline std::thread WriteOnce(HANDLE server, std::string bytes, WriterEnd end) {
  return std::thread([server, bytes = std::move(bytes), end] {
    ConnectNamedPipe(server, nullptr);
    Sleep(200);
    DWORD n = 0;
    WriteFile(server, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    FlushFileBuffers(server);
    if (end == WriterEnd::kDisconnects) DisconnectNamedPipe(server);
    CloseHandle(server);
  });
}

}  // namespace zukira::wrapper::test_pipes
