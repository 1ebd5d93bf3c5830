// A stand-in for the program in the wrapper's end-to-end tests: it takes its
// one argument as the program does, records it in STANDIN.ARG (UTF-8),
// prints one line of CP932 text, and writes, in its current directory, the
// launch script that the files of the test's directory (ZUKIRA_STANDIN_DIR,
// else the current directory) ask for:
//   STANDIN.RAW  its bytes, as they are;
//   STANDIN.CMD  these bytes (CP932), one blank, the TargetName and CR LF;
//   neither      no script.
// STANDIN.END holds an exit status in hex (an NTSTATUS, to play a crash).
// STANDIN.REP holds the end report's line that it writes to the pipe that
// the wrapper names in the variable of the end report.
// STANDIN.ENV records where it ran and what it was given to run with: its
// current directory, then the entries of its environment block whose names
// are COMSPEC, ZUKIRA, ZUKIRA_PRINTER or ZUKIRA_DRIVE_<L> in any case.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/charset.h"
#include "wrapper/launch/launch_line.h"
#include "platform/host_rules-win32.h"

namespace {

std::optional<std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Where it runs, and the entries that the wrapper sets up for the program.
std::string Surroundings() {
  wchar_t cwd[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  std::string out = zukira::platform::win::Utf8FromWide(std::wstring_view(cwd, n)) + "\n";
  LPWCH block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0';
       entry += wcslen(entry) + 1) {
    std::string text = zukira::platform::win::Utf8FromWide(entry);
    std::string name = Upper(text.substr(0, text.find('=', 1)));
    if (name == "COMSPEC" || name == "ZUKIRA" || name == "ZUKIRA_PRINTER" ||
        name.starts_with("ZUKIRA_DRIVE_")) {
      out += text + "\n";
    }
  }
  if (block != nullptr) FreeEnvironmentStringsW(block);
  return out;
}

}  // namespace

int main() {
  using namespace zukira;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string argument;
  for (int i = 1; i < count; ++i) {
    if (i > 1) argument += ' ';
    argument += platform::win::Utf8FromWide(args[i]);
  }
  // The test's directory, with its separator.
  std::string test_dir;
  wchar_t dir[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ZUKIRA_STANDIN_DIR", dir, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    test_dir = platform::win::Utf8FromWide(std::wstring_view(dir, n)) + "\\";
  }
  Write(test_dir + "STANDIN.ARG", argument);
  Write(test_dir + "STANDIN.ENV", Surroundings());
  const platform::HostCharset charset = platform::HostCharset::Utf8();
  std::string line = "\x83\x58\x83\x5E\x83\x93\x83\x68 " + charset.ToCp932(argument) + "\r\n";
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &done,
            nullptr);
  if (auto raw = Read(test_dir + "STANDIN.RAW")) {
    Write("ZUKIRAEX.BAT", *raw);
  } else if (auto command = Read(test_dir + "STANDIN.CMD")) {
    auto target = wrapper::TargetNameFor(argument, charset);
    if (target) Write("ZUKIRAEX.BAT", *command + " " + *target + "\r\n");
  }
  wchar_t channel[32];
  DWORD length = GetEnvironmentVariableW(L"ZUKIRA_END_REPORT", channel, 32);
  auto report = Read(test_dir + "STANDIN.REP");
  if (report && length > 0 && length < 32) {
    auto handle = reinterpret_cast<HANDLE>(
        static_cast<std::uintptr_t>(std::stoull(platform::win::Utf8FromWide(channel))));
    WriteFile(handle, report->data(), static_cast<DWORD>(report->size()), &done, nullptr);
  }
  if (auto end = Read(test_dir + "STANDIN.END")) {
    return static_cast<int>(std::stoul(*end, nullptr, 16));
  }
  return 0;
}
