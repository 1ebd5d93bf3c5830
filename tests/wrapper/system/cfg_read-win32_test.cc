// The wrapper's own reading of a configuration on Windows: a regular file is
// read whole through the program's line reader; a directory, a device and a
// pipe are never read unless asked for (a pipe then is, to its end); a break
// ends the reading between blocks.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/host_rules-win32.h"
#include "wrapper/system/cfg_read.h"
#include "support/pipe_writer-win32.h"
#include "wrapper/system/run_dir.h"

namespace zukira::wrapper {
namespace {

bool Never() { return false; }
bool Always() { return true; }
// A break that comes while the reading waits.
bool BreakAfterAFewChecks() {
  static int checks = 0;
  return ++checks > 5;
}

void Write(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(platform::win::WideFromUtf8Shown(path).c_str(), GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(file);
}

// The lines that the reader gives, each ended by "|", and how the read ended.
struct Read {
  CfgReadEnd end;
  std::string lines;
};
Read Lines(const std::string& path, bool (*interrupted)(), bool any_file = false) {
  Read read;
  read.end = ReadConfiguration(
      path, interrupted,
      [&](LineReader::Source source) {
        LineReader reader(std::move(source));
        while (reader.HasByte()) read.lines += std::string(reader.ReadLine()) + "|";
      },
      any_file);
  return read;
}

TEST(WindowsCfgRead, ReadsARegularFileAndNothingElse) {
  std::optional<RunDirectory> dir = RunDirectory::Make(RunDirectory::Purpose::kRun, nullptr);
  ASSERT_TRUE(dir);
  const std::string file = dir->path() + "\\ZUKIRA.CFG";
  Write(file, "MEMO,type\r\n!OTHER!,more\r\n");
  Read whole = Lines(file, Never);
  EXPECT_EQ(whole.end.how, CfgRead::kRead);
  EXPECT_EQ(whole.lines, "MEMO,type|!OTHER!,more|");
  EXPECT_EQ(Lines(file, Always).end.how, CfgRead::kInterrupted);
  EXPECT_EQ(Lines(dir->path() + "\\none.cfg", Never).end.how, CfgRead::kCannotOpen);
  for (const std::string& other : {dir->path(), std::string("NUL"), std::string("CONIN$")}) {
    Read read = Lines(other, Never, true);
    EXPECT_TRUE(read.end.how == CfgRead::kNotRegular || read.end.how == CfgRead::kCannotOpen)
        << other;
    EXPECT_EQ(read.lines, "") << other;
  }
}

TEST(WindowsCfgRead, APipeIsReadOnlyWhenAskedForAndAWaitOnItEndsAtABreak) {
  std::optional<RunDirectory> dir = RunDirectory::Make(RunDirectory::Purpose::kRun, nullptr);
  ASSERT_TRUE(dir);
  const std::string name = "\\\\.\\pipe\\zukira-cfg-read-" + std::to_string(GetCurrentProcessId());
  for (bool any_file : {false, true}) {
    SCOPED_TRACE(any_file);
    HANDLE server = test_pipes::NewPipe(name);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread writer =
        test_pipes::WriteOnce(server, "MEMO,type\r\n", test_pipes::WriterEnd::kDisconnects);
    Read read = Lines(name, Never, any_file);
    if (!any_file) {
      // Should the reader not have connected, the writer is let go.
      HANDLE client = CreateFileW(platform::win::WideFromUtf8Shown(name).c_str(), GENERIC_READ,
                                  0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    }
    writer.join();
    EXPECT_EQ(read.end.how, any_file ? CfgRead::kRead : CfgRead::kNotRegular);
    EXPECT_EQ(read.lines, any_file ? "MEMO,type|" : "");
  }
  // A writer that gives nothing: the wait ends at the break.
  HANDLE server = test_pipes::NewPipe(name);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::thread silent([&] { ConnectNamedPipe(server, nullptr); });
  Read read = Lines(name, BreakAfterAFewChecks, true);
  silent.join();
  CloseHandle(server);
  EXPECT_EQ(read.end.how, CfgRead::kInterrupted);
}

}  // namespace
}  // namespace zukira::wrapper
