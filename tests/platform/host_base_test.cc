// What every host's machine does alike: the gathered output, the report
// route, the console handed over around a program, and the end.
#include "platform/host_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::platform {
namespace {

// A host that records its hooks in order; what the shared part does not
// touch is left empty.
class RecordingHost final : public HostBase {
 public:
  explicit RecordingHost(bool console) : HostBase(HostCharset::Utf8()) {
    // Set in the body because the member belongs to HostBase and cannot stand in this class's
    // initializer list. It chooses between the two report routes tested below.
    stdout_console_ = console;
  }

  std::vector<std::string> log;
  // Follows EnterRawMode and LeaveRawMode and is what InRawMode answers, so the shared part sees
  // its own calls take effect.
  bool raw = false;
  // Only a view: what a test assigns must outlive the host, as a string literal does.
  std::string_view line_end = "\r\n";

  std::string CommandTail() override { return {}; }
  void ScreenPut(std::string_view) override {}
  void ScreenLineEnd() override {}
  std::pair<int, int> CursorPosition() override { return {1, 1}; }
  std::vector<KeyStroke> ReadKeyboard() override { return {}; }
  void SetAttentionFlag(Flag*) override {}
  Flag& Attention() override { return flag_; }
  void WaitKeyboard() override {}
  void FlushKeyboard() override {}
  ClosingWait FlushAndWaitKey() override { return ClosingWait::kKey; }
  StdinByte ReadStdin() override { return {}; }
  std::vector<KeyStroke> ReadLastKeys() override { return {}; }
  void GiveBackKeys(std::string_view) override {}
  DosResult<FileHandle> OpenRead(std::string_view) override { return {}; }
  DosResult<std::size_t> Read(FileHandle, std::span<char>) override { return {}; }
  void Close(FileHandle) override {}
  std::optional<DosError> PrinterWrite(std::string_view) override { return {}; }

 private:
  void WriteOutput(std::string_view bytes) override {
    log.push_back("write " + std::string(bytes));
  }
  std::string_view ReportLineEnd() override { return line_end; }
  void EnterRawMode() override {
    log.push_back("enter");
    raw = true;
  }
  void LeaveRawMode() override {
    log.push_back("leave");
    raw = false;
  }
  bool InRawMode() const override { return raw; }
  std::optional<DosError> LoadProgram(std::string_view program,
                                      std::string_view) override {
    log.push_back("load " + std::string(program));
    // Output made while the program is loaded goes through the shared gathering, so the log shows
    // when it is written out relative to the other hooks.
    WriteInterpreterOutput("ran\r\n");
    return DosError::kProgramRefused;
  }
  // The hook may not return, so it throws; this hands control back to the test with the code in
  // the exception.
  [[noreturn]] void EndProcess(int code) override { throw ProgramEnded{code}; }
  void WriteEndReport(std::string_view line) override { log.push_back("report " + std::string(line)); }
  bool ReplaceWholeFile(const std::string&, std::string_view) override { return false; }
  std::optional<DosError> RunHostProgram(const std::string&, std::string_view) override {
    return {};
  }

  Flag flag_{0};
};

TEST(HostBase, OutputIsGatheredUntilItIsLargeOrTheProgramEnds) {
  RecordingHost host(false);
  host.WriteStdout("A");
  EXPECT_TRUE(host.log.empty());
  // 1 + 8190 = 8191 bytes, one short of the limit, so nothing may be written yet.
  host.WriteStdout(std::string(8190, 'B'));
  EXPECT_TRUE(host.log.empty());
  host.WriteStdout("C");  // the 8192nd byte
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.log[0], "write A" + std::string(8190, 'B') + "C");

  host.log.clear();
  // Takes the console first, so that Exit has a raw mode to leave.
  host.InstallKeyboardHandler();
  host.WriteStdout("end");
  try {
    host.Exit(3);
    ADD_FAILURE() << "Exit returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 3);
  }
  // The gathered text must be written before the console is given back, and both must happen
  // before the process ends.
  EXPECT_EQ(host.log, (std::vector<std::string>{"enter", "write end", "leave"}));
}

TEST(HostBase, ReportsAreShownByTheScreensRulesOnlyOnTheConsole) {
  const std::string report = "\x1b[2J*Break*\r\n";
  RecordingHost redirected(false);
  redirected.WriteReport(report);
  // The log is looked at only after this call, so the test does not depend on whether WriteReport
  // writes at once or gathers.
  redirected.RemoveKeyboardHandler();
  ASSERT_EQ(redirected.log.size(), 2u);
  EXPECT_EQ(redirected.log[0], "write " + report);  // the bytes as they are

  RecordingHost console(true);
  // Differs from the default, so that a report's own \r\n passed through unchanged would be
  // noticed.
  console.line_end = "\n";
  console.WriteReport(report);
  console.RemoveKeyboardHandler();
  ASSERT_EQ(console.log.size(), 2u);
  const std::string& shown = console.log[0];
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  // The escape byte must be gone but the text after it stays, so the sequence shows as plain
  // characters instead of clearing the screen. What stands in its place is left open.
  EXPECT_NE(shown.find("[2J*Break*\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\r'), std::string::npos) << shown;
}

TEST(HostBase, AProgramGetsTheConsoleAsFoundAndGivesItBack) {
  for (bool held : {true, false}) {
    RecordingHost host(false);
    if (held) host.InstallKeyboardHandler();
    // Drops the "enter" of the handler's installation, so that the log starts with what Execute
    // causes.
    host.log.clear();
    host.WriteStdout("before");
    EXPECT_EQ(host.Execute("C:\\COMMAND.COM", ""), DosError::kProgramRefused);
    // The text gathered before goes out first, so that it comes ahead of the program's. The
    // console is left even when it was not held, and the program's own output is written before
    // the console is taken back.
    std::vector<std::string> want = {"write before", "leave", "load C:\\COMMAND.COM",
                                      "write ran\r\n"};
    // Raw mode returns only if it was held before, and does so although the program was refused.
    if (held) want.push_back("enter");
    EXPECT_EQ(host.log, want) << (held ? "held" : "not held");
    EXPECT_EQ(host.raw, held);
  }
}

}  // namespace
}  // namespace zukira::platform
