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

#include "platform/dos_path.h"
#include "platform/drives-win32.h"
#include "platform/host_base.h"
#include "platform/signals-win32.h"
#include "platform/tree-win32.h"

namespace zukira::platform {

// Sleeps the whole of a time, whatever arrives meanwhile.
void SleepWhole(std::chrono::milliseconds time);

class WindowsDos final : public HostBase {
 public:
  // sleep waits out the closing prompt's delay, 100 ms; a test may pass one
  // of its own to act within the delay.
  explicit WindowsDos(std::function<void(std::chrono::milliseconds)> sleep = SleepWhole);
  ~WindowsDos() override;
  WindowsDos(const WindowsDos&) = delete;
  WindowsDos& operator=(const WindowsDos&) = delete;

  // The arguments as the command line holds them (dos-win32.cc).
  std::string CommandTail() override;

  // The screen: UTF-16 through WriteConsoleW with the console's own wrap
  // off (dos-win32.cc); the cursor's start from the console's buffer
  // (keyboard-win32.cc).
  void ScreenPut(std::string_view character) override;
  void ScreenLineEnd() override;
  std::pair<int, int> CursorPosition() override;

  // Keys: the console's input records, and the control events' flag
  // (keyboard-win32.cc, signals-win32.cc).
  std::vector<KeyStroke> ReadKeyboard() override;
  void SetAttentionFlag(Flag* flag) override;
  Flag& Attention() override;
  // Waits in WaitForMultipleObjects on the input and the wake event.
  void WaitKeyboard() override;
  void FlushKeyboard() override;
  ClosingWait FlushAndWaitKey() override;
  StdinByte ReadStdin() override;
  // The keys that the program has read and left unread are not given back
  // here: they are lost. The last read takes nothing more, so that the keys
  // typed after the program's last read stay in the console's input buffer.
  std::vector<KeyStroke> ReadLastKeys() override { return {}; }
  void GiveBackKeys(std::string_view) override {}

  // Files: CreateFileW of a resolved host path (files-win32.cc); the
  // printer: ZUKIRA_PRINTER's file.
  DosResult<FileHandle> OpenRead(std::string_view dos_path) override;
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override;
  void Close(FileHandle file) override;
  std::optional<DosError> PrinterWrite(std::string_view bytes) override;

 private:
  void WriteOutput(std::string_view bytes) override;
  // The console's modes as the program keeps them while it owns the console,
  // and as it found them.
  void EnterRawMode() override;
  void LeaveRawMode() override;
  bool InRawMode() const override { return raw_; }
  [[noreturn]] void EndProcess(int code) override;
  void WriteEndReport(std::string_view line) override;
  // Every console input event waiting, read without blocking, as strokes.
  std::vector<KeyStroke> ReadConsoleKeys();
  // Program loading's host side.
  std::optional<DosError> LoadProgram(std::string_view program,
                                      std::string_view tail) override;
  bool ReplaceWholeFile(const std::string& host_path, std::string_view bytes) override;
  bool MayRun(const std::string& host_path) override;
  std::optional<DosError> RunHostProgram(const std::string& host_path,
                                         std::string_view command) override;

  struct Started {
    Started() { windows_signals::Install(); }
  } started_;
  std::string tail_;                      // CP932
  WindowsDrives drive_model_;
  DriveMap drives_;
  std::unique_ptr<WindowsTree> tree_;
  std::function<void(std::chrono::milliseconds)> sleep_;

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_handle_ = INVALID_HANDLE_VALUE;
  DWORD saved_input_mode_ = 0;
  DWORD saved_output_mode_ = 0;
  bool raw_ = false;
  wchar_t high_surrogate_ = 0;  // the first half of a key's character

  HANDLE printer_ = INVALID_HANDLE_VALUE;
  HANDLE end_report_ = INVALID_HANDLE_VALUE;  // the caller's pipe for the end report
  std::vector<HANDLE> files_;  // by handle id, INVALID_HANDLE_VALUE when closed
};

}  // namespace zukira::platform
