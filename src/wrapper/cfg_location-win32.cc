// Where the program looks for its configuration, on Windows: the same
// resolver as the program's, on Windows' drives and file system.
#include <windows.h>

#include "config/cfg_dir.h"
#include "platform/dos-win32.h"
#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"
#include "wrapper/cfg_location.h"

namespace zukira::wrapper {

std::optional<std::string> HostSetting(const std::string& name) {
  std::wstring wide_name = platform::win::WideFromUtf8Shown(name);
  // With no buffer the call returns the size needed, counting the closing null: 5 for a value of
  // four characters. A variable set to nothing still gives 1, so 0 is taken as no such variable.
  DWORD n = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), n);
  // The second call counts without the null, so the resize from 5 to 4 drops it.
  value.resize(n);
  return platform::win::Utf8FromWide(value);
}

const platform::DriveMap& HostDrives() {
  // Built on the first call, with HostSetting as its lookup, and shared from then on.
  static const platform::DriveMap drives =
      platform::WindowsDrives(platform::WindowsDrives::HostLetters()).Map(HostSetting);
  return drives;
}

CfgLocation LocateCfg(const platform::HostCharset& charset) {
  std::vector<std::string> environment;
  if (LPWCH block = GetEnvironmentStringsW()) {
    // The block is null-ended entries in a row, closed by an empty one.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      environment.push_back(charset.ToCp932(platform::win::Utf8FromWide(entry)));
    }
    FreeEnvironmentStringsW(block);
  }
  platform::WindowsDrives model(platform::WindowsDrives::HostLetters());
  platform::WindowsTree tree;
  platform::PathResolver resolver(model, HostDrives(), tree, charset);
  return LocateCfgWith(environment, HostSetting(std::string(kConfigVariable)), resolver, HostDrives(),
                       "\\/");
}

}  // namespace zukira::wrapper
