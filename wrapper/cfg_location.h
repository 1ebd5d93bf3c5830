// Where the program, started here, looks for its configuration, seen from
// the host: the DOS path it opens, and that path resolved on this host.
#pragma once

#include <optional>
#include <string>

#include "platform/charset.h"
#include "platform/dos.h"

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
};

// From this process's environment and working directory.
CfgLocation LocateCfg(const platform::HostCharset& charset);

// The host directory of drive A:, when it has one.
std::optional<std::string> DriveARoot();

// A setting of the host environment, as the host layer reads it.
std::optional<std::string> HostSetting(const std::string& name);

}  // namespace zukira::wrapper
