/*
 * Builds and splits Windows host paths and works out which host directory each DOS drive stands
 * for. Map lets the settings claim drives first, then gives letters still free to the host's own
 * drives, and last finds a default for A:. Either slash is accepted as a separator in paths that
 * come in, while Join adds a backslash.
 */
#include "platform/host_win_drives.h"

#include <windows.h>

namespace zukira::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::uint32_t WindowsDrives::HostLetters() {
  return static_cast<std::uint32_t>(GetLogicalDrives());
}

std::string WindowsDrives::Join(const std::string& host_dir,
                                const std::string& name) const {
  if (host_dir.empty()) return name;
  if (IsSeparator(host_dir.back())) return host_dir + name;
  return host_dir + "\\" + name;
}

std::vector<std::string> WindowsDrives::NamesFromRootOfC(
    const std::string& host_dir) const {
  std::vector<std::string> names;
  std::size_t i = 0;
  // "C:\A\\B" gives "A", "B", and "D:\A" gives "D:", "A".
  bool on_c = host_dir.size() >= 2 && host_dir[1] == ':' &&
              (host_dir[0] == 'C' || host_dir[0] == 'c');
  if (on_c) {
    i = 2;
  } else if (host_dir.size() >= 2 && host_dir[1] == ':') {
    names.push_back(host_dir.substr(0, 2));
    i = 2;
  } else {
    names.push_back("\\\\");  // a network path: no drive letter at all
  }
  while (i < host_dir.size()) {
    std::size_t j = i;
    while (j < host_dir.size() && !IsSeparator(host_dir[j])) ++j;
    // Doubled, leading and trailing separators leave empty pieces, which are dropped.
    if (j > i) names.push_back(host_dir.substr(i, j - i));
    i = j + 1;
  }
  return names;
}

DriveMap WindowsDrives::Map(const Setting& setting) const {
  // An absolute path names its drive ("X:\\" or "X:/") or a share ("\\\\").
  DriveMap map = DrivesFromSettings(setting, [](const std::string& path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
    // "D:X" has no separator after the colon and depends on that drive's current directory, so it
    // does not count as absolute.
    return path.size() >= 3 && path[1] == ':' && separator(path[2]);
  });
  // The host's own letters are drives too, but A:, the configuration drive.
  for (char letter = 'B'; letter <= 'Z'; ++letter) {
    auto index = static_cast<std::size_t>(letter - 'A');
    // A drive from the settings, absolute or relative, wins over the host's letter. For D: the
    // index is 3, so bit 3 decides.
    if (letter != 'C' && !map.roots[index] && !map.relative[index] &&
        (host_letters_ >> index & 1U) != 0) {
      map.roots[index] = std::string(1, letter) + ":\\";
    }
  }
  // Without APPDATA, A: stays unmapped and a_by_default is not set here.
  if (!map.roots[0] && !map.relative[0]) {
    if (auto appdata = NonEmptySetting(setting, "APPDATA")) {
      map.roots[0] = Join(*appdata, "zukira");
      map.a_by_default = true;
    }
  }
  return map;
}

}  // namespace zukira::platform
