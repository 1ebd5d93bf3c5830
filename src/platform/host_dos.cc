#include "platform/host_dos.h"

#include <clocale>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.h"
#include "platform/host_signals.h"
#include "platform/host_tree.h"

extern char** environ;

namespace zukira::platform {
namespace {

constexpr std::size_t kOutputBufferLimit = 8192;

std::optional<std::string> HostSetting(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The locale decides the host charset; LC_CTYPE is taken from the
// environment once, before anything is converted.
HostCharset LocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  return HostCharset::FromLocale();
}

}  // namespace

std::unique_ptr<Dos> MakeHostDos(int argc, char** argv) {
  return std::make_unique<HostDos>(argc, argv);
}

HostDos::HostDos(int argc, char** argv)
    : charset_(LocaleCharset()),
      drives_(drive_model_.Map(HostSetting)),
      tree_(std::make_unique<HostTreeOnDisk>()),
      decoder_(charset_) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    environment_.push_back(charset_.ToCp932(*entry));
  }
  resolver_ = std::make_unique<PathResolver>(drive_model_, drives_, *tree_,
                                             charset_);
  printer_path_ = HostSetting("ZUKIRA_PRINTER");
  if (printer_path_ && printer_path_->empty()) printer_path_.reset();
  stdin_tty_ = isatty(0) == 1;
  stdout_tty_ = isatty(1) == 1;
}

HostDos::~HostDos() {
  // The last line of defence: whatever happened, the terminal is put back.
  Flush();
  LeaveRawMode();
  if (printer_fd_ >= 0) close(printer_fd_);
  for (int fd : files_) {
    if (fd >= 0) close(fd);
  }
}

std::string HostDos::CommandTail() {
  std::string joined;
  for (std::size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += args_[i];
  }
  return charset_.ToCp932(joined);
}

std::vector<std::string> HostDos::Environment() { return environment_; }

bool HostDos::IsConsole(int handle) {
  if (handle == 0) return stdin_tty_;
  if (handle == 1) return stdout_tty_;
  return false;
}

void HostDos::WriteStdout(std::string_view bytes) {
  out_.append(bytes);
  if (out_.size() >= kOutputBufferLimit) Flush();
}

void HostDos::WriteReport(std::string_view bytes) {
  // On the terminal the report's bytes take the screen's rules, so that no
  // byte of a name or a configuration reaches it as a control sequence.
  WriteStdout(stdout_tty_ ? charset_.RenderText(bytes) : std::string(bytes));
}

void HostDos::ScreenPut(std::string_view character) {
  WriteStdout(charset_.RenderCharacter(character));
}

void HostDos::ScreenLineEnd() { WriteStdout("\r\n"); }

void HostDos::Flush() {
  std::size_t done = 0;
  while (done < out_.size()) {
    ssize_t n = write(1, out_.data() + done, out_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // a closed pipe or a failing device: output is lost quietly
    }
  }
  out_.clear();
}

}  // namespace zukira::platform
