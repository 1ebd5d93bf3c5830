/*
 * Joins and splits host paths at "/" and maps the DOS drives from the settings alone, since this
 * host has no drive letters to add; only A: gets a fallback.
 */
#include "platform/posix_drives.h"

namespace zukira::platform {

std::string PosixDrives::Join(const std::string& host_dir,
                              const std::string& name) const {
  if (host_dir.empty()) return name;
  if (host_dir.back() == '/') return host_dir + name;
  return host_dir + "/" + name;
}

std::vector<std::string> PosixDrives::NamesFromRootOfC(
    const std::string& host_dir) const {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < host_dir.size()) {
    std::size_t j = host_dir.find('/', i);
    if (j == std::string::npos) j = host_dir.size();
    // "/a//b/" gives "a", "b", and "/" alone gives an empty list.
    if (j > i) names.push_back(host_dir.substr(i, j - i));
    i = j + 1;
  }
  return names;
}

DriveMap PosixDrives::Map(const Setting& setting) const {
  DriveMap map = DrivesFromSettings(
      setting, [](const std::string& path) { return path.starts_with('/'); });
  // XDG_CONFIG_HOME comes before HOME: with only HOME=/h, A: becomes "/h/.config/zukira". With
  // neither, A: stays unmapped and a_by_default is false.
  if (!map.roots[0] && !map.relative[0]) {
    if (auto config = NonEmptySetting(setting, "XDG_CONFIG_HOME")) {
      map.roots[0] = Join(*config, "zukira");
    } else if (auto home = NonEmptySetting(setting, "HOME")) {
      map.roots[0] = Join(*home, ".config/zukira");
    }
    map.a_by_default = map.roots[0].has_value();
  }
  return map;
}

}  // namespace zukira::platform
