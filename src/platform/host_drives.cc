/*
 * Builds the table of host directories that stand for DOS drives, from settings looked up by name
 * through the caller's callback, and does the text work on POSIX paths. An empty setting counts as
 * unset. No path is checked for existence here.
 */
#include "platform/host_drives.h"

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
  // Empty pieces are skipped, so "/srv//dos/" gives "srv" and "dos", and "/" gives no names.
  while (i < host_dir.size()) {
    std::size_t j = host_dir.find('/', i);
    if (j == std::string::npos) j = host_dir.size();
    if (j > i) names.push_back(host_dir.substr(i, j - i));
    i = j + 1;
  }
  return names;
}

DriveMap PosixDrives::Map(const Setting& setting) const {
  auto non_empty = [&](const std::string& name) -> std::optional<std::string> {
    auto value = setting(name);
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter == 'C') continue;  // C: is always the host root
    map.roots[static_cast<std::size_t>(letter - 'A')] =
        non_empty(std::string("ZUKIRA_DRIVE_") + letter);
  }
  // XDG_CONFIG_HOME goes before HOME: with only HOME=/home/u set, A: becomes
  // /home/u/.config/zukira. With neither, A: stays unset and a_by_default is false.
  if (!map.roots[0]) {
    if (auto config = non_empty("XDG_CONFIG_HOME")) {
      map.roots[0] = Join(*config, "zukira");
    } else if (auto home = non_empty("HOME")) {
      map.roots[0] = Join(*home, ".config/zukira");
    }
    map.a_by_default = map.roots[0].has_value();
  }
  return map;
}

}  // namespace zukira::platform
