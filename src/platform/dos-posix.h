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

#include "platform/dos_path.h"
#include "platform/host_base.h"
#include "platform/posix_drives.h"
#include "platform/start-posix.h"

struct termios;

namespace zukira::platform {

class PosixTree;

// Sleeps the whole of a time, however many keys or signals interrupt it.
void SleepWhole(std::chrono::milliseconds time);

class PosixDos final : public HostBase {
 public:
  // sleep waits out the closing prompt's delay, 100 ms; a test may pass one
  // of its own to act within the delay.
  PosixDos(int argc, char** argv,
           std::function<void(std::chrono::milliseconds)> sleep = SleepWhole);
  ~PosixDos() override;
  PosixDos(const PosixDos&) = delete;
  PosixDos& operator=(const PosixDos&) = delete;

  // The arguments after the program's name, joined by one blank
  // (dos-posix.cc).
  std::string CommandTail() override;

  // The screen: characters in the locale's charset on the terminal, each
  // line ended by the program's 80-column model (dos-posix.cc); the
  // cursor's start from the terminal's answer (keyboard-posix.cc).
  void ScreenPut(std::string_view character) override;
  void ScreenLineEnd() override;
  std::pair<int, int> CursorPosition() override;

  // Keys: the terminal's bytes decoded, and the signals' flag and wake-up
  // pipe (keyboard-posix.cc, signals-posix.cc).
  std::vector<KeyStroke> ReadKeyboard() override;
  void SetAttentionFlag(Flag* flag) override;
  Flag& Attention() override;
  // Waits in poll(2) on the terminal and the wake-up pipe.
  void WaitKeyboard() override;
  void FlushKeyboard() override;
  ClosingWait FlushAndWaitKey() override;
  StdinByte ReadStdin() override;
  // The last read waits for a late answer to the cursor query; the keys go
  // back to the terminal with TIOCSTI, where the kernel allows it.
  std::vector<KeyStroke> ReadLastKeys() override;
  void GiveBackKeys(std::string_view typed) override;

  // Files: open(2) of the host path that the resolver found
  // (files-posix.cc); the printer: ZUKIRA_PRINTER's file.
  DosResult<FileHandle> OpenRead(std::string_view dos_path) override;
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override;
  void Close(FileHandle file) override;
  std::optional<DosError> PrinterWrite(std::string_view bytes) override;

 private:
  void WriteOutput(std::string_view bytes) override;
  std::string_view ReportLineEnd() override;
  // The terminals as the program keeps them while it owns the screen, and
  // as it found them.
  void EnterRawMode() override;
  void EnterRawInput();
  void LeaveRawMode() override;
  bool InRawMode() const override { return raw_ || output_raw_; }
  [[noreturn]] void EndProcess(int code) override;
  void WriteEndReport(std::string_view line) override;
  // Bytes that wait on the terminal, read without blocking, the answer to
  // the cursor query left out when it comes late.
  std::string ReadTerminalBytes();
  // The keys of bytes read while an answer is owed: the answer dropped when
  // it is whole, a beginning of it held until its rest arrives, until the
  // late answer's time is over.
  std::string DropLateAnswer(std::string bytes);
  int MsSinceQuery() const;
  int LateAnswerMsLeft() const;
  bool TakeSignal();
  // Program loading's host side.
  bool ReplaceWholeFile(const std::string& host_path, std::string_view bytes) override;
  bool MayRun(const std::string& host_path) override;
  std::optional<DosError> RunHostProgram(const std::string& host_path,
                                         std::string_view command) override;

  // Made before every other member (the base touches nothing of the host),
  // in case nothing started the host yet.
  struct Started {
    Started() { StartHost(); }
  } started_;
  std::vector<std::string> args_;
  PosixDrives drive_model_;
  DriveMap drives_;
  std::unique_ptr<PosixTree> tree_;
  std::function<void(std::chrono::milliseconds)> sleep_;

  bool terminal_hung_up_ = false;
  std::unique_ptr<termios> saved_termios_;  // as found at start
  bool raw_ = false;
  std::unique_ptr<termios> saved_output_termios_;  // standard output's, at start
  bool output_raw_ = false;  // its output processing is off
  std::string pending_keys_;  // bytes read and not yet decoded, all keys
  std::vector<KeyStroke> left_strokes_;  // those behind the closing prompt's key
  // The cursor query's answer, when it did not come in time: it is still
  // dropped when it comes before the run's end, up to a time after the
  // query, and never taken for keys.
  bool answer_owed_ = false;
  std::chrono::steady_clock::time_point asked_at_{};
  std::string held_answer_;  // bytes that may begin the answer
  int screen_column_ = 1;  // where the screen model's cursor stands, 1-81

  int printer_fd_ = -1;
  int end_report_fd_ = -1;  // the caller's pipe for the end report
  std::vector<int> files_;  // host descriptors by handle id, -1 when closed
};

}  // namespace zukira::platform
