// zukira --check on Windows, of a named pipe that the user names: read as the
// run reads a configuration, to the end that its writer gives it, whether
// the writer closes its end or disconnects it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/charset.h"
#include "platform/host_rules-win32.h"
#include "wrapper/process-win32.h"

namespace zukira::wrapper {
namespace {

TEST(WindowsCheck, ANamedPipeIsCheckedToTheEndItsWriterGives) {
  const std::string name = "\\\\.\\pipe\\zukira-check-" + std::to_string(GetCurrentProcessId());
  const std::string bytes = "MEMO,type\r\nmemo,type\r\n";
  for (bool disconnect : {false, true}) {
    SCOPED_TRACE(disconnect ? "the writer disconnects" : "the writer closes");
    HANDLE server = CreateNamedPipeW(platform::win::WideFromUtf8Shown(name).c_str(),
                                     PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                     4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread writer([&] {
      ConnectNamedPipe(server, nullptr);
      Sleep(100);  // the check waits for the first bytes
      DWORD n = 0;
      WriteFile(server, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
      FlushFileBuffers(server);
      if (disconnect) DisconnectNamedPipe(server);
      CloseHandle(server);
    });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunCheckOnWindows(name, platform::HostCharset::Utf8(), /*quiet=*/false);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    writer.join();
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, name + ":2: the head \"memo\" has lower-case letters: it never matches, as "
                          "names are compared in upper case\n");
    EXPECT_EQ(status, 1);
  }
}

}  // namespace
}  // namespace zukira::wrapper
