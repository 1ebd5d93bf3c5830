#include "platform/dos-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include <cerrno>

#include "platform/charset-posix.h"
#include "platform/file_write-posix.h"
#include "platform/host.h"
#include "platform/signals-posix.h"
#include "platform/tree-posix.h"

extern char** environ;

namespace zukira::platform {
namespace {

std::optional<std::string> HostSetting(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// True when the terminal draws the text (in the locale's charset) in
// exactly that many columns, as far as the C library knows.
bool DrawnInColumns(std::string_view text, int columns) {
  bool plain = std::all_of(text.begin(), text.end(),
                           [](char c) { return c >= 0x20 && c < 0x7F; });
  if (plain) return static_cast<int>(text.size()) == columns;
  TakeEnvironmentLocale();
  std::mbstate_t state{};
  int drawn = 0;
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    wchar_t wide = 0;
    std::size_t n = std::mbrtowc(&wide, at, left, &state);
    if (n == 0 || n > left) return false;  // invalid or cut short: unknown
    int width = wcwidth(wide);
    if (width < 0) return false;
    drawn += width;
    at += n;
    left -= n;
  }
  return drawn == columns;
}

}  // namespace

std::unique_ptr<Dos> MakeHostDos(int argc, char** argv) {
  return std::make_unique<PosixDos>(argc, argv);
}

PosixDos::PosixDos(int argc, char** argv,
                   std::function<void(std::chrono::milliseconds)> sleep)
    : HostBase(HostCharset::FromEnvironment()),
      drives_(drive_model_.Map(HostSetting)),
      // The program's own files, the launch script among them, are reached
      // through the directory it was started in, never by its path.
      tree_(std::make_unique<PosixTree>(PosixTree::Here::kThroughDot)),
      sleep_(std::move(sleep)) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (NamesEndReport(*entry)) continue;
    environment_.push_back(charset_.ToCp932(*entry));
  }
  if (auto value = HostSetting(std::string(kEndReportVariable))) {
    std::optional<std::uint64_t> fd = EndReportChannel(*value);
    struct stat st {};
    // Only a pipe: a descriptor that is a file or a terminal is not the
    // caller's channel, whatever the variable says.
    if (fd && *fd > 2 && *fd <= INT_MAX && fstat(static_cast<int>(*fd), &st) == 0 &&
        S_ISFIFO(st.st_mode)) {
      end_report_fd_ = static_cast<int>(*fd);
      fcntl(end_report_fd_, F_SETFD, FD_CLOEXEC);  // no program it starts gets it
    }
  }
  resolver_ = std::make_unique<PathResolver>(drive_model_, drives_, *tree_,
                                             charset_);
  UsePrinter(HostSetting("ZUKIRA_PRINTER"));
  stdin_console_ = isatty(0) == 1;
  stdout_console_ = isatty(1) == 1;
}

PosixDos::~PosixDos() {
  // The last line of defence: whatever happened, the terminal is put back.
  Flush();
  LeaveRawMode();
  if (printer_fd_ >= 0) close(printer_fd_);
  if (end_report_fd_ >= 0) close(end_report_fd_);
  for (int fd : files_) {
    if (fd >= 0) close(fd);
  }
}

std::string PosixDos::CommandTail() {
  std::string joined;
  for (std::size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += args_[i];
  }
  return charset_.ToCp932(joined);
}

std::string_view PosixDos::ReportLineEnd() {
  // A terminal whose output processing makes CR LF of each LF (as the
  // program found it, while the built-in interpreter writes) gets each line
  // end of a report as a LF alone, so that CR LF arrives, not CR CR LF.
  termios now {};
  bool adds_cr = tcgetattr(1, &now) == 0 && (now.c_oflag & OPOST) != 0 &&
                 (now.c_oflag & ONLCR) != 0;
  return adds_cr ? "\n" : "\r\n";
}

void PosixDos::ScreenPut(std::string_view character) {
  std::string shown = charset_.RenderCharacter(character);
  // The PC-9801 gives a character one column per byte; the terminal draws
  // some double-byte characters (those of ambiguous width: circles, arrows,
  // Greek, Cyrillic, box drawing) in one column. After such a character the
  // cursor goes to the column of the screen model, so that the next text, a
  // wrap and the column-81 rule land where the model says.
  int width = static_cast<int>(character.size());
  screen_column_ = std::min(screen_column_ + width, kScreenColumns + 1);
  WriteStdout(shown);
  if (!charset_.is_shift_jis() && !DrawnInColumns(shown, width)) {
    WriteStdout("\x1b[" + std::to_string(std::min(screen_column_, kScreenColumns)) + "G");
  }
}

void PosixDos::ScreenLineEnd() {
  screen_column_ = 1;
  WriteStdout("\r\n");
}

// What a closed pipe or a failing device does not take is lost quietly.
void PosixDos::WriteOutput(std::string_view bytes) { WriteAll(1, bytes); }

void PosixDos::EndProcess(int code) { _exit(code); }

void PosixDos::WriteEndReport(std::string_view line) {
  if (end_report_fd_ < 0) return;
  WriteAll(end_report_fd_, line);
  close(end_report_fd_);
  end_report_fd_ = -1;
}

}  // namespace zukira::platform
