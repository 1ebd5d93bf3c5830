// A stand-in for the program in the wrapper's end-to-end tests: it takes its
// one argument as the program does, records it in STANDIN.ARG (UTF-8),
// prints one line of CP932 text, and writes the launch script that the files
// of the current directory ask for:
//   STANDIN.RAW  its bytes, as they are;
//   STANDIN.CMD  these bytes (CP932), one blank, the TargetName and CR LF;
//   neither      no script.
// STANDIN.END holds an exit status in hex (an NTSTATUS, to play a crash).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/charset.h"
#include "wrapper/launch_line.h"
#include "platform/host_win_host.h"

namespace {

std::optional<std::string> Read(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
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
  Write("STANDIN.ARG", argument);
  const platform::HostCharset charset = platform::HostCharset::Utf8();
  std::string line = "\x83\x58\x83\x5E\x83\x93\x83\x68 " + charset.ToCp932(argument) + "\r\n";
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &done,
            nullptr);
  if (auto raw = Read("STANDIN.RAW")) {
    Write("ZUKIRAEX.BAT", *raw);
  } else if (auto command = Read("STANDIN.CMD")) {
    auto target = wrapper::TargetNameFor(argument, charset);
    if (target) Write("ZUKIRAEX.BAT", *command + " " + *target + "\r\n");
  }
  if (auto end = Read("STANDIN.END")) return static_cast<int>(std::stoul(*end, nullptr, 16));
  return 0;
}
