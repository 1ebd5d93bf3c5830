/*
 * Prints items to the screen or to redirected standard output, and supplies keys from the keyboard
 * or from redirected input. PutItem carries every print call: it finishes a full line, writes the
 * text, adds the separator and sends the redirected bytes. Both routes share column_, so wrapping
 * between items and print zones work alike. Key strokes pass through keyboard_, which sorts them
 * before Poll takes one. SetUp comes first, because it chooses the routes and records the state
 * that Restore puts back.
 */
#include "console/console.h"

#include <algorithm>

#include "console/text.h"
#include "errors/basic_error.h"
#include "errors/dos_errors.h"
#include "platform/dos.h"

namespace zukira {
namespace {

// PC-9801 console sequences, written straight to the console device.
constexpr std::string_view kFunctionRowOff = "\x1b[>1h";
constexpr std::string_view kFunctionRowOn = "\x1b[>1l";
constexpr std::string_view kTwentyLines = "\x1b[>3h";
constexpr std::string_view kTwentyFiveLines = "\x1b[>3l";

// Columns count from 1, so the stops are 9, 17, 25 and so on: column 8 goes to 9, and column 9
// goes to 17.
constexpr int NextTabStop(int column) { return ((column - 1) / 8 + 1) * 8 + 1; }

}  // namespace

Console::Console(platform::Dos& dos) : Console(dos, dos) {}

void Console::SetUp() {
  // Read before anything is changed, since Restore goes by these values.
  found_ = pc98_.State();
  pc98_.SetTextScreen(kScreenColumns, found_.text_lines);
  pc98_.ConsoleDeviceWrite(kFunctionRowOff);
  pc98_.SaveFunctionKeys();
  pc98_.SetProgramFunctionKeys();
  pc98_.InstallKeyboardHandler();
  stdin_console_ = dos_.IsConsole(0);
  stdout_console_ = dos_.IsConsole(1);
  pc98_.SetBreakCheckSetting(false);
  if (stdout_console_) {
    auto [row, column] = dos_.CursorPosition();
    // The last line is kept out of the text window, so 25 lines allow rows 1 to 24. The inner max
    // keeps the upper bound from falling below 1, which std::clamp does not allow.
    row_ = std::clamp(row, 1, std::max(1, found_.text_lines - 1));
    column_ = std::clamp(column, 1, kScreenColumns + 1);
  }
}

void Console::Restore() {
  // What arrived since the last break check is sorted as every key is, so
  // that the keys left unread go back in the order in which they were typed.
  if (stdin_console_) {
    for (const auto& stroke : dos_.ReadLastKeys()) keyboard_.Feed(stroke);
  }
  pc98_.RemoveKeyboardHandler();
  pc98_.SetCursorShape(found_.cursor_shape);
  pc98_.ShowCursor();
  pc98_.RestoreFunctionKeys();
  const int lines = found_.text_lines;
  // Asked again rather than remembered, because the line count may have changed since SetUp.
  if (pc98_.State().text_lines != lines) {
    pc98_.ConsoleDeviceWrite(lines == 20 ? kTwentyLines : kTwentyFiveLines);
    pc98_.SetTextScreen(kScreenColumns, lines);
  } else if (stdout_console_ && !echo_) {
    pc98_.SetDosCursor(row_, std::min(column_, kScreenColumns));
  }
  pc98_.ConsoleDeviceWrite(kFunctionRowOn);
  pc98_.ShowCursor();
  pc98_.SetBreakCheckSetting(found_.break_check);
  if (stdin_console_) dos_.GiveBackKeys(keyboard_.TakeTypedKeys());
}

void Console::HandOver() {
  pc98_.RemoveKeyboardHandler();
  // After a full line column_ is one past the last column, where no cursor can stand, so the last
  // column is used.
  if (stdout_console_) pc98_.SetDosCursor(row_, std::min(column_, kScreenColumns));
  pc98_.ShowCursor();
}

void Console::TakeBack() { pc98_.InstallKeyboardHandler(); }

void Console::Line(std::string_view text) { PutItem(text, Separator::kLineEnd); }
void Console::Text(std::string_view text) { PutItem(text, Separator::kNone); }
void Console::Zoned(std::string_view text) { PutItem(text, Separator::kZone); }

void Console::NumberLine(std::int16_t number) {
  // A number that is not negative gets a blank in place of the sign: 7 prints as " 7 ". The
  // negation is done in int, where 32768 fits, so -32768 prints correctly.
  std::string item = number < 0 ? "-" : " ";
  item += std::to_string(number < 0 ? -static_cast<int>(number)
                                    : static_cast<int>(number));
  item += ' ';
  PutItem(item, Separator::kLineEnd);
}

void Console::PutItem(std::string_view item, Separator separator) {
  // A line that was filled exactly is not ended until the next item. An 80-column text printed
  // with Line therefore gives one line end, not two.
  if (column_ > kScreenColumns) LineEnd();
  PutText(item);
  switch (separator) {
    case Separator::kNone: break;
    case Separator::kLineEnd: LineEnd(); break;
    case Separator::kZone: ZoneAdvance(); break;
  }
  FlushRedirected();
}

void Console::PutText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char b = text[i];
    if (b == '\r' || b == '\n') {
      LineEnd();
    } else if (b == '\t') {
      if (stdout_console_) {
        // A tab writes at least one blank: from column 9 it runs on to column 17.
        do {
          PutScreenCharacter(" ", 1);
        } while ((column_ - 1) % 8 != 0);
      } else {
        redirected_ += b;
        column_ = NextTabStop(column_);
      }
    } else if (IsLeadByte(b) && i + 1 < text.size()) {
      if (stdout_console_) {
        PutScreenCharacter(text.substr(i, 2), 2);
      } else {
        redirected_.append(text.substr(i, 2));
        column_ += 2;
      }
      ++i;
    } else if (stdout_console_) {
      PutScreenCharacter(text.substr(i, 1), 1);
    } else {
      redirected_ += b;
      ++column_;
    }
  }
}

void Console::PutScreenCharacter(std::string_view character, int width) {
  // A character that does not fit moves to the next line whole; a column 80
  // left in front of a double-byte character stays unwritten.
  if (column_ + width - 1 > kScreenColumns) LineEnd();
  dos_.ScreenPut(character);
  column_ += width;
  // The echo comes last, so when the printer fails the character is already on the screen and
  // counted.
  Echo(character);
}

void Console::LineEnd() {
  if (stdout_console_) {
    dos_.ScreenLineEnd();
    // The text window spans every line but the last; at its foot it scrolls.
    row_ = std::min(row_ + 1, std::max(1, found_.text_lines - 1));
    column_ = 1;
    Echo("\r\n");
  } else {
    redirected_ += "\r\n";
    column_ = 1;
  }
}

void Console::ZoneAdvance() {
  int c = column_ - 1;
  int blanks = kZoneWidth - c % kZoneWidth;
  // Moves on only if a whole zone still fits after the blanks. Column 56 has c = 55 and needs 1
  // blank; 25 columns are left and 15 needed, so it goes to column 57. From column 57 it would
  // need 14 + 14 with 24 left, so the line ends.
  if (kScreenColumns - c < blanks + kZoneWidth) {
    if (c != 0) LineEnd();
    return;
  }
  for (int i = 0; i < blanks; ++i) {
    if (stdout_console_) {
      PutScreenCharacter(" ", 1);
    } else {
      redirected_ += ' ';
      ++column_;
    }
  }
}

void Console::Echo(std::string_view bytes) {
  if (!echo_) return;
  if (auto error = dos_.PrinterWrite(bytes)) Raise(ErrorNumberFor(*error));
}

void Console::FlushRedirected() {
  if (redirected_.empty()) return;
  dos_.WriteStdout(redirected_);
  redirected_.clear();
}

void Console::PumpKeyboard() {
  for (const auto& stroke : dos_.ReadKeyboard()) keyboard_.Feed(stroke);
  // A request recorded here, by a key poll too, is for the break check
  // before the next step.
  if (keyboard_.has_requests()) dos_.Attention() = 1;
}

PolledKey Console::Poll() {
  if (stdin_console_) {
    PumpKeyboard();
    if (auto key = keyboard_.TakeKey()) return {*key, false};
    return {};
  }
  using Kind = platform::StdinByte::Kind;
  platform::StdinByte first = dos_.ReadStdin();
  if (first.kind == Kind::kEnd) return {{}, true};
  // Looks to the caller like a poll that found no key, not like the end of the input.
  if (first.kind == Kind::kInterrupted) return {};
  std::string key(1, static_cast<char>(first.byte));
  if (IsLeadByte(first.byte)) {
    platform::StdinByte second = dos_.ReadStdin();
    if (second.kind == Kind::kByte) key += static_cast<char>(second.byte);
  }
  return {key, false};
}

void Console::WaitForInput() { dos_.WaitKeyboard(); }

void Console::DropTypedKeys() {
  // Clears both places where keys wait, the handler's queue and the system's. Break, pause and
  // echo requests already recorded stay.
  keyboard_.DropKeys();
  dos_.FlushKeyboard();
}

platform::ClosingWait Console::ClosingWait() {
  keyboard_.DropKeys();
  return dos_.FlushAndWaitKey();
}

}  // namespace zukira
