// The drives of a POSIX host: drive C: is the host file system with its root
// at "/", host paths are joined with "/", and the other drives are the host
// directories that ZUKIRA_DRIVE_<letter> names, with a default for A: in the
// user's configuration directory.
#pragma once

#include "platform/dos_path.h"

namespace zukira::platform {

class PosixDrives final : public DriveModel {
 public:
  std::string Join(const std::string& host_dir,
                   const std::string& name) const override;
  std::string RootOfC() const override { return "/"; }
  std::vector<std::string> NamesFromRootOfC(
      const std::string& host_dir) const override;
  // ZUKIRA_DRIVE_<letter> for every letter but C:; A: by default
  // $XDG_CONFIG_HOME/zukira, else $HOME/.config/zukira.
  DriveMap Map(const Setting& setting) const override;
};

}  // namespace zukira::platform
