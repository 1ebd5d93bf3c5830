// The drives of the Windows host: drive letters are the host's own, drive
// C: has its root at "C:\", host paths are joined with "\", and drive A: is
// the user's configuration directory (ZUKIRA_DRIVE_A, else %APPDATA%\zukira).
// ZUKIRA_DRIVE_<letter> maps any other letter but C: to a host directory;
// a setting that is not a full path ("floppy", "\floppy", "D:floppy") maps
// no drive, A: included: a drive is never taken from the current folder,
// which is a directory of the wrapper's own when the wrapper starts the
// program.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_path.h"

namespace zukira::platform {

class WindowsDrives final : public DriveModel {
 public:
  // The host's drive letters as GetLogicalDrives gives them (bit 0 is A:).
  static std::uint32_t HostLetters();
  explicit WindowsDrives(std::uint32_t host_letters) : host_letters_(host_letters) {}
  // Whether a host path names the same file from every current folder: a
  // drive and a separator ("C:\x", "C:/x"), or a network or device path
  // ("\\server\share", "\\?\C:\x").
  static bool IsFullPath(std::string_view host_path);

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
