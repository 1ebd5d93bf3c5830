// A starter for the wrapper's end-to-end tests, for arguments that no UTF-8
// text of a Unix command line can carry: spawn.exe PROGRAM ARG... starts
// PROGRAM with each ARG quoted as CommandLineToArgvW reads it back, where
// "{D800}" in an ARG stands for the lone UTF-16 unit 0xD800, with its own
// standard handles, and exits with the program's status.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/argv_quote.h"

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 2) return 2;
  std::wstring line;
  for (int i = 1; i < count; ++i) {
    std::wstring arg = args[i];
    for (std::size_t at; (at = arg.find(L"{D800}")) != std::wstring::npos;) {
      arg.replace(at, 6, 1, static_cast<wchar_t>(0xD800));
    }
    if (i > 1) line += L' ';
    line += zukira::platform::QuoteForArgv(std::wstring_view(arg));
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(args[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
