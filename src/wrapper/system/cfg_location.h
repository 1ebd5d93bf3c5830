// Where the program, started here, looks for its configuration, seen from
// the host: the DOS path it opens, and that path resolved on this host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/host.h"

namespace zukira::wrapper {

struct CfgLocation {
  std::string cfg_dir;   // CfgDir, CP932, as the program forms it
  std::string dos_path;  // CfgDir followed by ZUKIRA.CFG
  bool from_variable = false;  // ZUKIRA has a value
  std::string variable;        // that value, host text as set
  // The host path of the file, or the DOS outcome of its open.
  platform::DosResult<std::string> file;
  // The host directory where the file is looked for, when it can be told.
  std::optional<std::string> host_dir;
  // The drive of CfgDir when it is a letter that maps no host directory.
  char unmapped_drive = 0;
};

// The drives that this process's settings map on this host, as the program
// started here maps them; worked out once, as the settings never change.
const platform::DriveMap& HostDrives();

// From this process's environment and working directory, with this host's
// drives (cfg_location-posix.cc, cfg_location-win32.cc).
CfgLocation LocateCfg(const platform::HostCharset& charset);

// The same from the environment (CP932 entries, as the program reads them),
// the host value of ZUKIRA, and a host's resolver and drives; separators
// are those that end a directory of the host's paths.
CfgLocation LocateCfgWith(const std::vector<std::string>& environment,
                          const std::optional<std::string>& variable,
                          platform::PathResolver& resolver, const platform::DriveMap& drives,
                          std::string_view separators);

}  // namespace zukira::wrapper
