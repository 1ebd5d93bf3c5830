// The MS-DOS and PC-9801 services that the program uses, as four small
// interfaces: DosFiles (opening and reading files), DosConsole (standard
// output, the report route, the screen, the keyboard and standard input),
// Pc98Console (the console state that is set up and restored) and DosProcess
// (command tail, environment, printer, program loading and the end). Dos is
// the machine that is all four; each part of the program takes the narrowest
// one it uses.
//
// Everything above this layer speaks DOS: CP932 byte strings, DOS paths, DOS
// outcomes. Three implementations of Dos stand behind it: PosixDos (the POSIX
// host) and WindowsDos (the Windows console), which share what they do alike
// in HostBase (host_base.h), and FakeDos (an in-memory machine that unit
// tests and the fuzz targets script and inspect).
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/end_report.h"

namespace zukira::platform {

// What DOS answers when a service fails. The program turns these into its own
// error numbers; the layer never decides what a failure means to the program.
enum class DosError : std::uint8_t {
  kFileNotFound,       // also an empty disk in drive A: by its default mapping
  kPathNotFound,
  kAccessDenied,       // a directory, or the host refuses access
  kSharingViolation,   // another process holds an exclusive lock
  kBadFileName,        // wildcard, control byte, misplaced colon, name too long
  kDevice,             // a device name, or a name that is a device, FIFO or socket
  kInvalidDrive,       // a drive that does not exist, relative to its directory
  kNotReady,           // a mapped drive whose host directory does not exist
  kUnknownMedium,      // a mapped drive whose host path is not a directory
  kIoError,            // any other failure of the device
  kDeviceTimeout,      // the printer does not answer (no printer set)
  kWriteFault,         // the printer reports a write fault
  kOutOfPaper,         // the printer is out of paper (the host disk is full)
  kNotEnoughMemory,    // program loading: no memory for the program (DOS code 8)
  kProgramRefused,     // program loading: any other refusal
};

// Who a key stroke is for. The keyboard handler sorts strokes by role; the
// host decides which keys play which role.
enum class KeyRole : std::uint8_t {
  kPlain,        // an ordinary key, kept for the program
  kCtrlC,        // CTRL+C: break, or the end of a pause
  kStop,         // STOP: ends a pause and breaks
  kCtrlS,        // CTRL+S: pause
  kCtrlCopy,     // CTRL+COPY: printer echo toggle, kept as a key too
  kSignal,       // a termination signal or a hang-up: breaks like STOP
};

struct KeyStroke {
  KeyStroke(KeyRole a_role = KeyRole::kPlain, std::string cp932 = {}, std::string as_typed = {})
      : role(a_role), bytes(std::move(cp932)), typed(std::move(as_typed)) {}

  KeyRole role = KeyRole::kPlain;
  std::string bytes;  // the key's CP932 bytes (kPlain and kCtrlCopy)
  // The bytes as they came from the keyboard (the host's charset): what
  // goes back to the keyboard's buffer for a key that the run leaves unread.
  std::string typed;

  bool operator==(const KeyStroke&) const = default;
};

// One byte of redirected standard input, or why there is none.
struct StdinByte {
  enum class Kind : std::uint8_t { kByte, kEnd, kInterrupted } kind = Kind::kEnd;
  std::uint8_t byte = 0;
};

// How the closing prompt's wait ended.
enum class ClosingWait : std::uint8_t { kKey, kEndOfInput, kSignal };

struct FileHandle {
  int id = -1;
  bool operator==(const FileHandle&) const = default;
};

// What Dos::Exit throws on a machine that is no process of its own (the
// in-memory one of the tests): the program has ended with this exit code.
struct ProgramEnded {
  int code = 0;
};

template <class T>
struct DosResult {
  std::optional<T> value;
  DosError error = DosError::kIoError;  // meaningful only without a value

  bool ok() const { return value.has_value(); }
};

// Files and directories (functions 3Dh, 3Fh, 3Eh): the configuration file
// is all the program opens.
class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens an existing file read-only (function 3Dh).
  virtual DosResult<FileHandle> OpenRead(std::string_view dos_path) = 0;
  // Reads up to buffer.size() bytes in file order; 0 at the end (function 3Fh).
  virtual DosResult<std::size_t> Read(FileHandle file,
                                      std::span<char> buffer) = 0;
  virtual void Close(FileHandle file) = 0;
};

// The console's streams and keys: standard output, the report route, the
// text screen, the keyboard and redirected standard input.
class DosConsole {
 public:
  virtual ~DosConsole() = default;

  // --- Device test (function 44h, subfunction 0) -------------------------
  virtual bool IsConsole(int handle) = 0;

  // --- Output --------------------------------------------------------------
  // Standard output as bytes (function 40h, handle 1): the redirected route.
  virtual void WriteStdout(std::string_view bytes) = 0;
  // Report output (function 06h): the stop report, the break message and the
  // closing prompt. Follows a redirection of standard output; on the console
  // its bytes are shown by the screen's rules (control pictures), never as
  // terminal controls.
  virtual void WriteReport(std::string_view bytes) = 0;
  // The text screen: one character (one or two bytes) put at the cursor,
  // and the move to column 1 of the next line.
  virtual void ScreenPut(std::string_view character) = 0;
  virtual void ScreenLineEnd() = 0;
  // Where the cursor stands when the program starts: row and column from 1.
  virtual std::pair<int, int> CursorPosition() = 0;

  // --- Keyboard ------------------------------------------------------------
  // Every stroke that has arrived since the last call; never waits. Lowers
  // the attention flag before it looks.
  virtual std::vector<KeyStroke> ReadKeyboard() = 0;
  // The attention flag: raised (set nonzero), at any moment, when something
  // may be there for ReadKeyboard (a key at the keyboard, a signal), as the
  // PC-9801 keyboard interrupt would; the program raises it too when the
  // keyboard handler has recorded a request. The break check before every
  // step reads it and nothing else. The flag is an interrupt's, written by a
  // signal handler or by a thread of the host's own (the Windows console's
  // watch and control handler), so it is atomic, and lock-free, so that a
  // handler may write it; reading it is one load. The run hands the machine
  // a flag of its own, raised, and takes it back (nullptr) at its end; until
  // then the machine keeps one itself.
  using Flag = std::atomic<int>;
  static_assert(Flag::is_always_lock_free);
  virtual void SetAttentionFlag(Flag* flag) = 0;
  virtual Flag& Attention() = 0;
  // Waits, without using the processor, until a stroke or a signal arrives.
  virtual void WaitKeyboard() = 0;
  // Drops every key typed so far (function 0Ch).
  virtual void FlushKeyboard() = 0;
  // The closing prompt (functions 0Ch and 07h): the short delay, typed-ahead
  // keys dropped, then one key awaited without echo. STOP, CTRL+C and CTRL+S
  // do not end the wait.
  virtual ClosingWait FlushAndWaitKey() = 0;
  // Redirected standard input: its next byte.
  virtual StdinByte ReadStdin() = 0;
  // The last read of the keyboard, as the run ends: a short wait for what
  // the keyboard still owes the program (an answer to the cursor query that
  // came too late, which is dropped), then every stroke that has arrived.
  virtual std::vector<KeyStroke> ReadLastKeys() = 0;
  // The keys that the run leaves unread, as they were typed, back in the
  // keyboard's buffer for whatever reads it next: the rest stay there, as
  // on MS-DOS. Called once the console is restored.
  virtual void GiveBackKeys(std::string_view typed) = 0;
};

// The PC-9801 console's state, set up at start and restored at every end.
class Pc98Console {
 public:
  virtual ~Pc98Console() = default;

  virtual int TextLines() = 0;                            // 20 or 25
  virtual void SetTextScreen(int columns, int lines) = 0;
  virtual void ConsoleDeviceWrite(std::string_view sequence) = 0;
  virtual int CursorShape() = 0;
  virtual void SetCursorShape(int shape) = 0;
  virtual void ShowCursor() = 0;
  virtual void SetDosCursor(int row, int column) = 0;     // ESC [ row ; col H
  virtual void SaveFunctionKeys() = 0;
  virtual void SetProgramFunctionKeys() = 0;
  virtual void RestoreFunctionKeys() = 0;
  virtual void InstallKeyboardHandler() = 0;
  virtual void RemoveKeyboardHandler() = 0;
  virtual bool BreakCheckSetting() = 0;                   // function 33h
  virtual void SetBreakCheckSetting(bool on) = 0;
};

// The program's process: its command tail and environment, the printer,
// the programs it starts and its end.
class DosProcess {
 public:
  virtual ~DosProcess() = default;

  // --- Program segment prefix -------------------------------------------
  // The bytes typed after the program name (without the ending CR).
  virtual std::string CommandTail() = 0;
  // The environment block: "NAME=value" entries in their order.
  virtual std::vector<std::string> Environment() = 0;

  // --- Printer ---------------------------------------------------------------
  // Sends bytes to the standard printer device; nothing on success.
  virtual std::optional<DosError> PrinterWrite(std::string_view bytes) = 0;

  // --- Program loading (function 4Bh) ---------------------------------------
  // Loads and runs a program with a command tail in DOS form (length byte,
  // text, CR) and a copy of the program's environment, and waits for it.
  // Nothing when it started and ended; otherwise why it was refused.
  virtual std::optional<DosError> Execute(std::string_view program,
                                          std::string_view tail) = 0;

  // --- Program end (function 4Ch) -------------------------------------------
  // How the run ended, for the caller that asks (function 4Dh on its side):
  // told once, right before Exit.
  virtual void ReportEnd(const EndReport& report) = 0;
  // Ends the program with the exit code, from wherever the run stands; output
  // still gathered is written first. Never returns: the host leaves the
  // process, and a machine that is no process of its own throws ProgramEnded.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// The whole machine: what a run holds, and hands on to each part as the
// narrowest of the interfaces above that it uses.
class Dos : public DosFiles,
            public DosConsole,
            public Pc98Console,
            public DosProcess {};

}  // namespace zukira::platform
