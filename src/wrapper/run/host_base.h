// What the two hosts' sides of a run (main-posix.cc, main-win32.cc) do
// alike, written once: the settings, the configuration and the run
// directory reached through each host's files of the same names
// (cfg_location.h, cfg_read.h, run_dir.h), the kept screen shown, and
// --check and --init. Built with the hosts' files, not with the rules.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "wrapper/run/wrapper_host.h"

namespace zukira::wrapper {

class HostBase : public WrapperHost {
 public:
  using WrapperHost::WrapperHost;

  std::optional<std::string> Setting(const std::string& name) const override;
  const platform::DriveMap& drives() const override;
  CfgLocation LocateCfg() const override;
  CfgReadEnd ReadConfiguration(const std::string& host_path,
                               const std::function<void(LineReader::Source)>& use) override;
  std::optional<RunDirectory> MakeRunDirectory(std::string* why) override;
  void ShowKeptScreen() override;
  int RunCheck(const std::optional<std::string>& file) override;
  int RunInit() override;
};

}  // namespace zukira::wrapper
