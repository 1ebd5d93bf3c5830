// MS-DOS and the PC-9801 console played on a POSIX host.
//
// Sequences this layer sends to the terminal:
//   ESC [ 6 n   asks for the cursor position at start (answer ESC [ row ; col R),
//               only when standard input and output are both terminals.
//   ESC [ n G   puts the cursor in column n of its line (CHA), right after a
//               character that the terminal may draw in another number of
//               columns than the screen model gives it (a double-byte
//               character of ambiguous width, such as a circle or an arrow).
// Nothing else: besides those column moves, the program's own CR LF line ends
// are the only cursor moves, the PC-9801 sequences (function-key row, 20/25-
// line mode) have no host counterpart, and control bytes from data, in the
// screen's text and in every report, are shown as control pictures.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/dos_path.h"
#include "platform/host_drives.h"
#include "platform/host_start.h"
#include "platform/program_loader.h"
#include "platform/terminal_keys.h"

struct termios;

namespace zukira::platform {

class HostTreeOnDisk;

// Sleeps the whole of a time, however many keys or signals interrupt it.
void SleepWhole(std::chrono::milliseconds time);

class HostDos final : public Dos, private ProgramHost {
 public:
  // sleep waits out the closing prompt's delay, 100 ms; a test may pass one
  // of its own to act within the delay.
  HostDos(int argc, char** argv,
          std::function<void(std::chrono::milliseconds)> sleep = SleepWhole);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  std::string CommandTail() override;
  std::vector<std::string> Environment() override;
  bool IsConsole(int handle) override;

  void WriteStdout(std::string_view bytes) override;
  void WriteReport(std::string_view bytes) override;
  void ScreenPut(std::string_view character) override;
  void ScreenLineEnd() override;
  std::pair<int, int> CursorPosition() override;

  std::vector<KeyStroke> ReadKeyboard() override;
  void SetAttentionFlag(Flag* flag) override;
  Flag& Attention() override;
  void WaitKeyboard() override;
  void FlushKeyboard() override;
  ClosingWait FlushAndWaitKey() override;
  StdinByte ReadStdin() override;

  int TextLines() override { return 25; }
  void SetTextScreen(int, int) override {}
  void ConsoleDeviceWrite(std::string_view) override {}
  int CursorShape() override { return 0; }
  void SetCursorShape(int) override {}
  void ShowCursor() override {}
  void SetDosCursor(int, int) override {}
  void SaveFunctionKeys() override {}
  void SetProgramFunctionKeys() override {}
  void RestoreFunctionKeys() override {}
  void InstallKeyboardHandler() override;
  void RemoveKeyboardHandler() override;
  bool BreakCheckSetting() override { return break_check_; }
  void SetBreakCheckSetting(bool on) override { break_check_ = on; }

  DosResult<FileHandle> OpenRead(std::string_view dos_path) override;
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override;
  void Close(FileHandle file) override;

  std::optional<DosError> PrinterWrite(std::string_view bytes) override;

  std::optional<DosError> Execute(std::string_view program,
                                  std::string_view tail) override;

  [[noreturn]] void Exit(int code) override;

 private:
  // Output is gathered and written before anything that may block.
  void Flush();
  // The terminals as the program keeps them while it owns the screen, and
  // as it found them.
  void EnterRawMode();
  void EnterRawInput();
  void LeaveRawMode();
  // Bytes that wait on the terminal, read without blocking.
  std::string ReadTerminalBytes();
  bool TakeSignal();
  // Program loading's host side.
  void WriteInterpreterOutput(std::string_view bytes) override;
  bool ReplaceWholeFile(const std::string& host_path, std::string_view bytes) override;
  bool MayRun(const std::string& host_path) override;
  std::optional<DosError> RunHostProgram(const std::string& host_path,
                                         std::string_view command) override;

  // Made before every other member, in case nothing started the host yet.
  struct Started {
    Started() { StartHost(); }
  } started_;
  std::vector<std::string> args_;
  HostCharset charset_;
  std::vector<std::string> environment_;  // CP932
  PosixDrives drive_model_;
  DriveMap drives_;
  std::unique_ptr<HostTreeOnDisk> tree_;
  std::unique_ptr<PathResolver> resolver_;
  TerminalKeyDecoder decoder_;
  std::function<void(std::chrono::milliseconds)> sleep_;

  bool stdin_tty_ = false;
  bool stdout_tty_ = false;
  bool terminal_hung_up_ = false;
  std::unique_ptr<termios> saved_termios_;  // as found at start
  bool raw_ = false;
  std::unique_ptr<termios> saved_output_termios_;  // standard output's, at start
  bool output_raw_ = false;  // its output processing is off
  std::string pending_keys_;  // bytes read with the cursor answer
  static constexpr int kScreenColumns = 80;
  int screen_column_ = 1;  // where the screen model's cursor stands, 1-81
  std::string out_;
  bool break_check_ = true;

  std::optional<std::string> printer_path_;
  int printer_fd_ = -1;
  std::vector<int> files_;  // host descriptors by handle id, -1 when closed
};

}  // namespace zukira::platform
