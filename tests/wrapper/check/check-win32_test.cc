// zukira --check on Windows, of a named pipe that the user names: read as the
// run reads a configuration, to the end that its writer gives it, whether
// the writer closes its end or disconnects it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/charset.h"
#include "support/pipe_writer-win32.h"
#include "wrapper/check/check.h"
#include "wrapper/system/process-win32.h"

namespace zukira::wrapper {
namespace {

using test_pipes::WriterEnd;

TEST(WindowsCheck, ANamedPipeIsCheckedToTheEndItsWriterGives) {
  const std::string name = "\\\\.\\pipe\\zukira-check-" + std::to_string(GetCurrentProcessId());
  for (WriterEnd end : {WriterEnd::kCloses, WriterEnd::kDisconnects}) {
    SCOPED_TRACE(end == WriterEnd::kCloses ? "the writer closes" : "the writer disconnects");
    HANDLE server = test_pipes::NewPipe(name);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread writer = test_pipes::WriteOnce(server, "MEMO,type\r\nmemo,type\r\n", end);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunCheck(name, /*quiet=*/false);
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
