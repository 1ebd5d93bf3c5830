// Where the program looks for its configuration, on a POSIX host: the same
// resolver as the program's, on the host's drives and file system.
#include <cstdlib>
#include <string>
#include <vector>

#include "config/cfg_dir.h"
#include "wrapper/system/cfg_location-posix.h"
#include "wrapper/system/process-posix.h"

namespace zukira::wrapper {

const platform::DriveMap& HostDrives() {
  static const platform::DriveMap drives =
      platform::PosixDrives().Map(platform::HostSetting);
  return drives;
}

CfgLocation LocateCfg(const platform::HostCharset& charset) {
  // The environment that the program gets, with its settings made absolute,
  // so that the wrapper looks where the program, started elsewhere, looks.
  std::vector<std::string> environment;
  for (const std::string& entry : ProgramEnvironment(charset)) {
    environment.push_back(charset.ToCp932(entry));
  }
  HostPaths host(charset);
  return LocateCfgWith(environment, platform::HostSetting(std::string(kConfigVariable)),
                       host.resolver, host.drives, "/");
}

}  // namespace zukira::wrapper
