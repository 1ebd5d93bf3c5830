/*
 * Lays out DOS drives on Windows paths: joins names, splits a host directory into its names below
 * C:, and decides which letter maps to which host directory. Map takes the ZUKIRA_DRIVE_ settings
 * first, screened by IsFullPath, then fills free letters from host_letters_ and gives A: its
 * default last. That mask is fixed at construction, so one object keeps the same view of the
 * host's letters.
 */
#include "platform/drives-win32.h"

#include <windows.h>

namespace zukira::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::uint32_t WindowsDrives::HostLetters() {
  return static_cast<std::uint32_t>(GetLogicalDrives());
}

// An empty directory gives the bare name, and a root keeps its single separator: "C:\" and "DOS"
// make "C:\DOS".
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
  // Doubled and trailing separators yield no empty names: "C:\A\\B\" gives "A" and "B", and "C:\"
  // gives none.
  while (i < host_dir.size()) {
    std::size_t j = i;
    while (j < host_dir.size() && !IsSeparator(host_dir[j])) ++j;
    if (j > i) names.push_back(host_dir.substr(i, j - i));
    i = j + 1;
  }
  return names;
}

bool WindowsDrives::IsFullPath(std::string_view host_path) {
  if (host_path.size() >= 3 && host_path[1] == ':' && IsSeparator(host_path[2])) {
    char letter = host_path[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  }
  return host_path.size() >= 2 && IsSeparator(host_path[0]) && IsSeparator(host_path[1]);
}

DriveMap WindowsDrives::Map(const Setting& setting) const {
  DriveMap map = DrivesFromSettings(
      setting, [](const std::string& path) { return IsFullPath(path); });
  // The host's own letters are drives too, but A:, the configuration drive.
  for (char letter = 'B'; letter <= 'Z'; ++letter) {
    auto index = static_cast<std::size_t>(letter - 'A');
    // A setting outranks the host's letter, and a relative one keeps the letter unmapped although
    // the host has it. For D: the index is 3, so bit 3 of the mask decides.
    if (letter != 'C' && !map.roots[index] && !map.relative[index] &&
        (host_letters_ >> index & 1U) != 0) {
      map.roots[index] = std::string(1, letter) + ":\\";
    }
  }
  // A: that its own setting leaves unmapped has no default either.
  if (!map.roots[0] && !map.relative[0]) {
    if (auto appdata = NonEmptySetting(setting, "APPDATA")) {
      map.roots[0] = Join(*appdata, "zukira");
      map.a_by_default = true;
    }
  }
  return map;
}

}  // namespace zukira::platform
