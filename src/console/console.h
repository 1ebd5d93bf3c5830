// The PC-9801 console as the program sees it: the 80-column cursor model, the
// print zones and number items, the redirected route, the printer echo, key
// input from the keyboard or from redirected standard input, and the console
// state that is set up at start and restored at every end.
//
// These are the bare operations. The program calls them through the print
// steps of runtime/print.h and the key steps of runtime/key_wait.h, which
// make the break check first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "platform/dos_console.h"
#include "platform/pc98_console.h"

namespace zukira::platform {
class Dos;
}  // namespace zukira::platform

namespace zukira {

using platform::kScreenColumns;
inline constexpr int kZoneWidth = 14;

// What a key poll found.
struct PolledKey {
  std::string key;           // empty when no key is waiting
  bool input_ended = false;  // redirected standard input is used up
};

class Console {
 public:
  Console(platform::DosConsole& dos, platform::Pc98Console& pc98) : dos_(dos), pc98_(pc98) {}
  explicit Console(platform::Dos& dos);

  // Console state. Restore also gives back the keys that the run leaves
  // unread.
  void SetUp();
  void Restore();
  // Around the command interpreter: the machine handed over as the system
  // expects it, and taken back afterwards.
  void HandOver();
  void TakeBack();

  bool stdin_is_console() const { return stdin_console_; }
  bool stdout_is_console() const { return stdout_console_; }

  // Print items. Each raises the printer's error number when the echo fails.
  void Line(std::string_view text);
  void Text(std::string_view text);
  void Zoned(std::string_view text);
  void NumberLine(std::int16_t number);

  // Keys. The pump raises the machine's attention flag when it leaves a
  // request for the break check.
  void PumpKeyboard();
  PolledKey Poll();
  // Sleeps until a key or a signal may be there (with redirected input, a
  // signal: the only way a pause can end there).
  void WaitForInput();
  void DropTypedKeys();          // every key typed so far
  platform::ClosingWait ClosingWait();
  KeyboardHandler& keyboard() { return keyboard_; }

  bool echo() const { return echo_; }
  void ToggleEcho() { echo_ = !echo_; }

  int row() const { return row_; }
  int column() const { return column_; }

 private:
  enum class Separator { kNone, kLineEnd, kZone };

  void PutItem(std::string_view item, Separator separator);
  void PutScreenCharacter(std::string_view character, int width);
  void PutText(std::string_view text);
  void LineEnd();
  void ZoneAdvance();
  void Echo(std::string_view bytes);
  void FlushRedirected();

  platform::DosConsole& dos_;
  platform::Pc98Console& pc98_;
  KeyboardHandler keyboard_;
  bool stdin_console_ = false;
  bool stdout_console_ = false;
  bool echo_ = false;
  // The console state found by SetUp.
  platform::Pc98State found_{.text_lines = 25, .cursor_shape = 0, .break_check = false};
  int row_ = 1;
  int column_ = 1;            // the cursor, or the column counter when redirected
  std::string redirected_;    // bytes of the current item, written as one
};

}  // namespace zukira
