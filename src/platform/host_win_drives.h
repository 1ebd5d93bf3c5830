// The drives of the Windows host: drive letters are the host's own, drive
// C: has its root at "C:\", host paths are joined with "\", and drive A: is
// the user's configuration directory (ZUKIRA_DRIVE_A, else %APPDATA%\zukira).
// ZUKIRA_DRIVE_<letter> maps any other letter but C: to a host directory.
#pragma once

#include <cstdint>

#include "platform/dos_path.h"

namespace zukira::platform {

class WindowsDrives final : public DriveModel {
 public:
  // The host's drive letters as GetLogicalDrives gives them (bit 0 is A:).
  static std::uint32_t HostLetters();
  explicit WindowsDrives(std::uint32_t host_letters) : host_letters_(host_letters) {}

  std::string Join(const std::string& host_dir,
                   const std::string& name) const override;
  std::string RootOfC() const override { return "C:\\"; }
  // For a directory on another drive than C: (or a network path) the first
  // name is its drive ("D:"), which no DOS name of drive C: can equal.
  std::vector<std::string> NamesFromRootOfC(
      const std::string& host_dir) const override;
  DriveMap Map(const Setting& setting) const override;

 private:
  std::uint32_t host_letters_;
};

}  // namespace zukira::platform
