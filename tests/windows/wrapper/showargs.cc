// A command for the wrapper's end-to-end tests: each argument after its own
// name, as CommandLineToArgvW splits its command line, in brackets on a line
// of its own (UTF-8); then its exit status from SHOWARGS.END when that exists.
#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <string>

#include "platform/host_rules-win32.h"

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string out;
  for (int i = 1; i < count; ++i) {
    out += '[';
    out += zukira::platform::win::Utf8FromWide(args[i]);
    out += "]\n";
  }
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &done,
            nullptr);
  std::ifstream end("SHOWARGS.END");
  int status = 0;
  if (end >> status) return status;
  return 0;
}
