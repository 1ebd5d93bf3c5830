/*
 * Forms the configuration's DOS path from the environment, then turns it into a host path through
 * the resolver. Each host's LocateCfg supplies its own drives and separators. A failed lookup is
 * kept in the result, beside whatever directory can still be told.
 */
#include "wrapper/system/cfg_location.h"

#include <vector>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "config/environment.h"
#include "errors/basic_error.h"

namespace zukira::wrapper {

CfgLocation LocateCfgWith(const std::vector<std::string>& environment,
                          const std::optional<std::string>& variable,
                          platform::PathResolver& resolver, const platform::DriveMap& drives,
                          std::string_view separators) {
  CfgLocation where;
  std::string value;
  try {
    value = LookupEnvironment(environment, kConfigVariable);
  } catch (const BasicError&) {
    // A value past the text limit: the program stops before it opens a file.
    where.file = {std::nullopt, platform::DosError::kBadFileName};
    return where;
  }
  where.from_variable = !value.empty();
  where.variable = variable.value_or("");
  where.cfg_dir = CfgDirFor(value);
  where.dos_path = where.cfg_dir + std::string(kConfigFileName);

  // The range test comes before the index: D gives roots[3]. C is never reported as unmapped.
  if (where.cfg_dir.size() >= 2 && where.cfg_dir[1] == ':') {
    const char letter = where.cfg_dir[0];
    if (letter >= 'A' && letter <= 'Z' && letter != 'C' &&
        !drives.roots[static_cast<std::size_t>(letter - 'A')]) {
      where.unmapped_drive = letter;
    }
  }
  where.file = resolver.ResolveExisting(where.dos_path);
  // A file that does not resolve may still have a directory to show; where.file keeps the first
  // outcome.
  auto target = where.file.ok() ? where.file : resolver.ResolveForWrite(where.dos_path);
  if (target.ok()) {
    const std::string& path = *target.value;
    // With "/" as separator, "/a/X" gives "/a", "/X" keeps "/", and "X" gives ".".
    std::size_t slash = path.find_last_of(separators);
    where.host_dir = slash == std::string::npos ? std::string(".")
                     : slash == 0               ? path.substr(0, 1)
                                                : path.substr(0, slash);
  } else if (where.cfg_dir == kDefaultCfgDir) {
    where.host_dir = drives.roots[0];
  }
  return where;
}

}  // namespace zukira::wrapper
