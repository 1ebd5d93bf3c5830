// An editor for the wrapper's end-to-end tests of --edit: `editor MODE FILE`,
// or `editor FILE` in the mode memo (the wrapper's own choice of editor,
// notepad.exe, is this one under that name).
// It records its arguments (each in brackets on a line, UTF-8) in
// EDITOR.ARG and the file as it got it in EDITOR.SAW, both in the folder
// that ZUKIRA_STANDIN_DIR names, then changes the file as MODE says:
//   keep   nothing
//   memo   a line "メモ,cat" added (UTF-8)
//   bom    the same, saved with a byte order mark before the text
//   acute  a line "CAFé,type" added (é has no CP932 form)
//   emoji  a line "😀,type" added (nor has 😀)
//   fail   the memo line added, and exit status 1
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

#include "platform/host_rules-win32.h"

namespace {

using zukira::platform::win::Utf8FromWide;
using zukira::platform::win::WideFromUtf8Shown;

std::string Read(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool Write(const std::wstring& path, std::string_view bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
            done == bytes.size();
  CloseHandle(file);
  return ok;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 2) return 2;
  const std::string mode = count >= 3 ? Utf8FromWide(args[1]) : "memo";
  const std::wstring file = args[count - 1];
  std::string text = Read(file);

  wchar_t control[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ZUKIRA_STANDIN_DIR", control, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    std::string got;
    for (int i = 1; i < count; ++i) {
      got += '[';
      got += Utf8FromWide(args[i]);
      got += "]\n";
    }
    Write(std::wstring(control) + L"\\EDITOR.ARG", got);
    Write(std::wstring(control) + L"\\EDITOR.SAW", text);
  }

  if (mode == "keep") return 0;
  if (mode == "memo" || mode == "fail") text += "\xE3\x83\xA1\xE3\x83\xA2,cat\n";
  if (mode == "bom") text.insert(0, "\xEF\xBB\xBF").append("\xE3\x83\xA1\xE3\x83\xA2,cat\n");
  if (mode == "acute") text += "CAF\xC3\xA9,type\n";
  if (mode == "emoji") text += "\xF0\x9F\x98\x80,type\n";
  if (!Write(file, text)) return 3;
  return mode == "fail" ? 1 : 0;
}
