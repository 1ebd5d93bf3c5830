// The terminal that the wrapper shares with the shell that started it: the
// one place where the wrapper asks whether a run may converse on it, and
// where it keeps and puts back the terminal's settings. A run converses only
// when its process group is the terminal's foreground group; one in the
// background never touches the terminal's modes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>

namespace zukira::wrapper {

// Whether this process may converse on the terminal of fd: the terminal is
// not a controlling terminal whose foreground process group is another's
// (a job that the shell has put in the background).
bool InForeground(int fd);

// A terminal's settings as they were when taken, with the descriptor flags
// and the owner that the program changes on its standard input (its key
// watch), for putting back.
class TerminalSettings {
 public:
  // The settings of the terminal on fd now; nothing when fd is no terminal.
  static std::optional<TerminalSettings> Take(int fd);

  // Puts back whatever differs now: the settings (TCSANOW, so that keys
  // typed meanwhile stay to be read), the descriptor's flags and its owner.
  // True when something differed.
  bool PutBack() const;

 private:
  TerminalSettings() = default;

  int fd_ = -1;
  termios settings_{};
  int flags_ = -1;   // the open file's status flags (O_ASYNC, O_NONBLOCK)
  pid_t owner_ = 0;  // who gets its SIGIO
};

// Waits, blocked in poll(2), for one key on the terminal of fd: any key,
// CTRL+C and CTRL+S among them (neither line editing, echo, signals from
// keys nor XON/XOFF during the wait), its bytes read (an escape sequence
// whole, a UTF-8 character whole) and the keys typed after it left to be
// read; a signal or the terminal's end ends the wait too. The settings are
// put back as they were found. The prompt is said once the terminal's
// settings are those of the wait.
void WaitForOneKey(int fd, const std::function<void()>& prompt);

}  // namespace zukira::wrapper
