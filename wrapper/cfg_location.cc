/*
 * Forms the DOS path of the configuration file from this process's environment, converted to
 * CP932, and resolves it to a host path. A variable that cannot be looked up ends the work early,
 * with only the file outcome set. When no existing file resolves, the path is resolved again as
 * for writing, so that the directory can still be told.
 */
#include "wrapper/cfg_location.h"

#include <cstdlib>
#include <vector>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "config/environment.h"
#include "errors/basic_error.h"

extern char** environ;

namespace zukira::wrapper {

std::optional<std::string> HostSetting(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A variable set to nothing gives an empty string, not nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

CfgLocation LocateCfg(const platform::HostCharset& charset) {
  CfgLocation where;
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    environment.push_back(charset.ToCp932(*entry));
  }
  std::string value;
  try {
    value = LookupEnvironment(environment, kConfigVariable);
  } catch (const BasicError&) {
    // A value past the text limit: the program stops before it opens a file.
    where.file = {std::nullopt, platform::DosError::kBadFileName};
    return where;
  }
  where.from_variable = !value.empty();
  where.variable = HostSetting(std::string(kConfigVariable)).value_or("");
  where.cfg_dir = CfgDirFor(value);
  where.dos_path = where.cfg_dir + std::string(kConfigFileName);

  HostPaths host(charset);
  where.file = host.resolver.ResolveExisting(where.dos_path);
  auto target =
      where.file.ok() ? where.file : host.resolver.ResolveForWrite(where.dos_path);
  if (target.ok()) {
    const std::string& path = *target.value;
    // /home/u/X gives /home/u, /X gives / rather than an empty string, and a bare X gives the
    // working directory.
    std::size_t slash = path.rfind('/');
    where.host_dir = slash == std::string::npos ? std::string(".")
                     : slash == 0               ? std::string("/")
                                                : path.substr(0, slash);
  } else if (where.cfg_dir == kDefaultCfgDir) {
    where.host_dir = host.drives.roots[0];
  }
  return where;
}

}  // namespace zukira::wrapper
