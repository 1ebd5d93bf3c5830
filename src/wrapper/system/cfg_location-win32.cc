// Where the program looks for its configuration, on Windows: the same
// resolver as the program's, on Windows' drives and file system.
#include <windows.h>

#include "config/cfg_dir.h"
#include "platform/dos-win32.h"
#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"
#include "wrapper/system/cfg_location.h"

namespace zukira::wrapper {

const platform::DriveMap& HostDrives() {
  static const platform::DriveMap drives =
      platform::WindowsDrives(platform::WindowsDrives::HostLetters())
          .Map(platform::HostSetting);
  return drives;
}

namespace {

// A path with each name that exists spelt as the disk spells it, as a Unix
// host finds names without regard to case: the program's path of the
// configuration is upper-cased, and messages show the user's own names.
// Where a name does not exist, the rest stays as it is.
std::string AsOnDisk(const std::string& path) {
  std::size_t start = 0;
  if (path.starts_with("\\\\") || path.starts_with("//")) {
    // \\server\share: the share's own names stay.
    start = path.find_first_of("\\/", 2);
    if (start != std::string::npos) start = path.find_first_of("\\/", start + 1);
    if (start == std::string::npos) return path;
  } else if (path.size() >= 2 && path[1] == ':') {
    start = 2;
  }
  std::string spelt = path.substr(0, start);
  while (start < path.size()) {
    std::size_t name_start = path.find_first_not_of("\\/", start);
    spelt += path.substr(start, (name_start == std::string::npos ? path.size() : name_start) -
                                    start);
    if (name_start == std::string::npos) break;
    std::size_t name_end = path.find_first_of("\\/", name_start);
    if (name_end == std::string::npos) name_end = path.size();
    std::string name = path.substr(name_start, name_end - name_start);
    WIN32_FIND_DATAW found;
    HANDLE find = name == "." || name == ".." || name.find_first_of("*?") != std::string::npos
                      ? INVALID_HANDLE_VALUE
                      : FindFirstFileW(platform::win::WideFromUtf8Shown(spelt + name).c_str(),
                                       &found);
    if (find == INVALID_HANDLE_VALUE) return spelt + path.substr(name_start);
    FindClose(find);
    spelt += platform::win::Utf8FromWide(found.cFileName);
    start = name_end;
  }
  return spelt;
}

}  // namespace

CfgLocation LocateCfg(const platform::HostCharset& charset) {
  std::vector<std::string> environment;
  if (LPWCH block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      environment.push_back(charset.ToCp932(platform::win::Utf8FromWide(entry)));
    }
    FreeEnvironmentStringsW(block);
  }
  platform::WindowsDrives model(platform::WindowsDrives::HostLetters());
  platform::WindowsTree tree;
  platform::PathResolver resolver(model, HostDrives(), tree, charset);
  CfgLocation where =
      LocateCfgWith(environment, platform::HostSetting(std::string(kConfigVariable)), resolver,
                    HostDrives(), "\\/");
  if (where.file.value) where.file.value = AsOnDisk(*where.file.value);
  if (where.host_dir) where.host_dir = AsOnDisk(*where.host_dir);
  return where;
}

}  // namespace zukira::wrapper
