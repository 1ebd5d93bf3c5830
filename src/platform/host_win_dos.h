// MS-DOS and the PC-9801 console played on a native Windows console.
//
// The screen route writes UTF-16 with WriteConsoleW, whatever the console's
// code page; the console's own wrap at its right edge is off while the
// program owns the console, so that the program's 80-column model makes
// every line end. Nothing but those line ends moves the cursor: the console
// places each character itself (a console that keeps one cell per character,
// as wine's does, leaves the columns to the terminal that shows it).
// Redirected output is the program's CP932 bytes, as on POSIX.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/dos_path.h"
#include "platform/host_win_drives.h"
#include "platform/program_loader.h"
#include "platform/terminal_keys.h"

namespace zukira::platform {

// The Win32 file system for the path resolver: GetFileAttributesW and
// FindFirstFileW. Host paths are UTF-8.
class WindowsTree final : public HostTree {
 public:
  Kind KindOf(const std::string& host_path) override;
  std::vector<std::string> List(const std::string& host_dir) override;
  std::string CurrentDirectory() override;
};

// The console control events (CTRL+C, CTRL+BREAK, a close of the console, a
// logoff or shutdown) and the watch on the console's input that raises the
// break check's attention flag, as the keyboard interrupt would. The handler
// and the watch run on threads of their own and only set flags and wake a
// waiting key read.
namespace win_events {
void Install();
// Takes the recorded requests: a signal (a close of the console, a logoff or
// shutdown), a CTRL+C event and a CTRL+BREAK (STOP).
bool TakeSignal();
bool TakeCtrlC();
bool TakeStop();
bool Pending();
// The event that the handler and the watch set: a key wait waits on it.
HANDLE WakeEvent();
void SetAttentionFlag(Dos::Flag* flag);
Dos::Flag& Attention();
// Starts the watch on the console input (once); Rearm tells it that the
// input it saw has been read.
void WatchInput(HANDLE input);
void Rearm();
// While a child runs, its console events are the child's.
void SetChildRunning(bool running);
// The run has ended: a close of the console that waits for it may go on.
void RunEnded();
}  // namespace win_events

// Sleeps the whole of a time, whatever arrives meanwhile.
void SleepWhole(std::chrono::milliseconds time);

class WindowsDos final : public Dos, private ProgramHost {
 public:
  // sleep waits out the closing prompt's delay, 100 ms; a test may pass one
  // of its own to act within the delay.
  explicit WindowsDos(std::function<void(std::chrono::milliseconds)> sleep = SleepWhole);
  ~WindowsDos() override;
  WindowsDos(const WindowsDos&) = delete;
  WindowsDos& operator=(const WindowsDos&) = delete;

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
  void Flush();
  // The console's modes as the program keeps them while it owns the console,
  // and as it found them.
  void EnterRawMode();
  void LeaveRawMode();
  // Every console input event waiting, read without blocking, as strokes.
  std::vector<KeyStroke> ReadConsoleKeys();
  // Program loading's host side.
  void WriteInterpreterOutput(std::string_view bytes) override;
  bool ReplaceWholeFile(const std::string& host_path, std::string_view bytes) override;
  bool MayRun(const std::string& host_path) override;
  std::optional<DosError> RunHostProgram(const std::string& host_path,
                                         std::string_view command) override;

  struct Started {
    Started() { win_events::Install(); }
  } started_;
  HostCharset charset_ = HostCharset::Utf8();
  std::string tail_;                      // CP932
  std::vector<std::string> environment_;  // CP932
  WindowsDrives drive_model_;
  DriveMap drives_;
  std::unique_ptr<WindowsTree> tree_;
  std::unique_ptr<PathResolver> resolver_;
  TerminalKeyDecoder decoder_;
  std::function<void(std::chrono::milliseconds)> sleep_;

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_handle_ = INVALID_HANDLE_VALUE;
  bool stdin_console_ = false;
  bool stdout_console_ = false;
  DWORD saved_input_mode_ = 0;
  DWORD saved_output_mode_ = 0;
  bool raw_ = false;
  wchar_t high_surrogate_ = 0;  // the first half of a key's character

  std::string out_;        // UTF-8 on the console, CP932 bytes redirected
  bool break_check_ = true;

  std::optional<std::string> printer_path_;
  HANDLE printer_ = INVALID_HANDLE_VALUE;
  std::vector<HANDLE> files_;  // by handle id, INVALID_HANDLE_VALUE when closed
};

}  // namespace zukira::platform
