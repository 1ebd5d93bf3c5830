#include "platform/dos-win32.h"

#include <algorithm>
#include <cstdint>

#include "platform/file_write-win32.h"
#include "platform/host.h"
#include "platform/host_rules-win32.h"

namespace zukira::platform {

std::optional<std::string> HostSetting(const std::string& name) {
  auto wide_name = win::WideFromUtf8(name);
  if (!wide_name) return std::nullopt;
  // A variable set to nothing also gives 0, and leaves no error.
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(wide_name->c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(wide_name->c_str(), value.data(), n);
  value.resize(n);
  return win::Utf8FromWide(value);
}

namespace {

bool ConsoleMode(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::unique_ptr<Dos> MakeHostDos(int, char**) {
  // The arguments come from the UTF-16 command line, not from the ANSI argv.
  return std::make_unique<WindowsDos>();
}

WindowsDos::WindowsDos(std::function<void(std::chrono::milliseconds)> sleep)
    : HostBase(HostCharset::Utf8()),
      drive_model_(WindowsDrives::HostLetters()),
      drives_(drive_model_.Map(HostSetting)),
      tree_(std::make_unique<WindowsTree>()),
      sleep_(std::move(sleep)) {
  tail_ = charset_.ToCp932(win::ArgumentsOf(GetCommandLineW()));
  if (LPWCH block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0';) {
      std::wstring_view text(entry);
      // Entries that begin with "=" are Windows' own (the current directory
      // of each drive); DOS has no such entries.
      std::string entry_text = win::Utf8FromWide(text);
      if (text.front() != L'=' && !NamesEndReport(entry_text)) {
        environment_.push_back(charset_.ToCp932(entry_text));
      }
      entry += text.size() + 1;
    }
    FreeEnvironmentStringsW(block);
  }
  resolver_ = std::make_unique<PathResolver>(drive_model_, drives_, *tree_,
                                             charset_);
  UsePrinter(HostSetting("ZUKIRA_PRINTER"));
  if (auto value = HostSetting(std::string(kEndReportVariable))) {
    if (std::optional<std::uint64_t> number = EndReportChannel(*value)) {
      auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*number));
      // Only a pipe: a handle that is a file or the console is not the
      // caller's channel, whatever the variable says; no program that the
      // program starts inherits it.
      if (GetFileType(handle) == FILE_TYPE_PIPE) {
        end_report_ = handle;
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
      }
    }
  }
  in_ = GetStdHandle(STD_INPUT_HANDLE);
  out_handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
  stdin_console_ = ConsoleMode(in_, saved_input_mode_);
  stdout_console_ = ConsoleMode(out_handle_, saved_output_mode_);
}

WindowsDos::~WindowsDos() {
  // The last line of defence: whatever happened, the console is put back.
  Flush();
  LeaveRawMode();
  if (printer_ != INVALID_HANDLE_VALUE) CloseHandle(printer_);
  if (end_report_ != INVALID_HANDLE_VALUE) CloseHandle(end_report_);
  for (HANDLE file : files_) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  windows_signals::RunEnded();
}

std::string WindowsDos::CommandTail() { return tail_; }

void WindowsDos::ScreenPut(std::string_view character) {
  WriteStdout(charset_.RenderCharacter(character));
}

void WindowsDos::ScreenLineEnd() {
  WriteStdout("\r\n");
}

void WindowsDos::WriteOutput(std::string_view bytes) {
  if (out_handle_ == nullptr || out_handle_ == INVALID_HANDLE_VALUE) return;
  if (stdout_console_) {
    // The host side of the console's texts is UTF-8 (rendered: pictures for
    // controls, U+FFFD for bytes that are not CP932).
    std::wstring wide = win::WideFromUtf8Shown(bytes);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (WriteConsoleW(out_handle_, wide.data() + done, chunk, &n, nullptr) == 0 ||
          n == 0) {
        break;
      }
      done += n;
    }
  } else {
    // A closed pipe or a failing device: output is lost quietly.
    WriteAll(out_handle_, bytes);
  }
}

void WindowsDos::WriteEndReport(std::string_view line) {
  if (end_report_ == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(end_report_, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
  CloseHandle(end_report_);
  end_report_ = INVALID_HANDLE_VALUE;
}

void WindowsDos::EndProcess(int code) {
  windows_signals::RunEnded();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace zukira::platform
