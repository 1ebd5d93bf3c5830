// The PC-9801 console's state: the text screen, the function keys, the
// cursor, the keyboard handler and DOS's break-check setting, set up at start
// and put back at every end.
//
// The program reads the state as one record, found at start. It sets it by
// the calls below, one change each, in the order of the set-up and of the
// restore (console/console.cc): that order is the state's contract, and the
// in-memory machine of the tests records it call by call. On the hosts
// (host_base.h) the screen is one of 80 columns and 25 lines, with no
// function-key row, no function keys of the console's own and no cursor
// shape: those calls do nothing there, and only the keyboard handler (the
// console held for the program and given back) and the break-check setting
// (kept for the run) change anything.
#pragma once

#include <string_view>

namespace zukira::platform {

// The text screen's width, in every text mode.
inline constexpr int kScreenColumns = 80;

// What the program finds of the console's state.
struct Pc98State {
  int text_lines = 25;      // of the text mode in force: 20 or 25
  int cursor_shape = 0;
  bool break_check = true;  // DOS's break-check setting (function 33h)
};

class Pc98Console {
 public:
  virtual ~Pc98Console() = default;

  virtual Pc98State State() = 0;
  virtual void SetTextScreen(int columns, int lines) = 0;
  // A sequence written straight to the console device, past any redirection
  // of standard output (the function-key row, the line mode).
  virtual void ConsoleDeviceWrite(std::string_view sequence) = 0;
  virtual void SetCursorShape(int shape) = 0;
  virtual void ShowCursor() = 0;
  virtual void SetDosCursor(int row, int column) = 0;     // ESC [ row ; col H
  virtual void SaveFunctionKeys() = 0;
  virtual void SetProgramFunctionKeys() = 0;
  virtual void RestoreFunctionKeys() = 0;
  virtual void InstallKeyboardHandler() = 0;
  virtual void RemoveKeyboardHandler() = 0;
  virtual void SetBreakCheckSetting(bool on) = 0;
};

}  // namespace zukira::platform
