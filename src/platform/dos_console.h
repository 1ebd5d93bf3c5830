// The console's streams and keys as DOS gives them: standard output, the
// report route, the text screen, the keyboard, redirected standard input and
// the printer that the screen's echo goes to.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/key_stroke.h"

namespace zukira::platform {

// One byte of redirected standard input, or why there is none.
struct StdinByte {
  enum class Kind : std::uint8_t { kByte, kEnd, kInterrupted } kind = Kind::kEnd;
  std::uint8_t byte = 0;
};

// How the closing prompt's wait ended.
enum class ClosingWait : std::uint8_t { kKey, kEndOfInput, kSignal };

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
  // The standard printer device, where the screen's echo goes (CTRL+COPY):
  // the bytes sent; nothing on success.
  virtual std::optional<DosError> PrinterWrite(std::string_view bytes) = 0;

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

}  // namespace zukira::platform
