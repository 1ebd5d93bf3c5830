#include "wrapper/init/example_place.h"

#include <cstdio>

#include "config/cfg_dir.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/check/check_report.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {

std::optional<std::string> ExampleDirectory(const CfgLocation& where) {
  if (where.file.ok() || !where.host_dir) return std::nullopt;
  const platform::DosError error = where.file.error;
  // Drive A:'s directory is made as needed; another is used only when it is
  // there.
  if (where.cfg_dir == kDefaultCfgDir) {
    if (error == platform::DosError::kFileNotFound || error == platform::DosError::kPathNotFound ||
        error == platform::DosError::kNotReady || error == platform::DosError::kUnknownMedium) {
      return where.host_dir;
    }
    return std::nullopt;
  }
  // A value whose last character ends in 0x5C has the file's name glued on:
  // the program would not read a ZUKIRA.CFG in that directory.
  if (EndsInTrailByte5C(where.cfg_dir)) return std::nullopt;
  if (error != platform::DosError::kFileNotFound) return std::nullopt;
  return where.host_dir;
}

int InitExample(const CfgLocation& where, const platform::HostCharset& charset, bool quiet,
                const PutExample& put, const char* no_drive_a) {
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };
  // A configuration already there, whatever the case of its name, is the
  // one the program reads: it is left alone.
  if (where.file.ok()) {
    Complain(Format(_("%s exists already; it is left as it is"), shown(*where.file.value).c_str()));
    return 1;
  }
  const bool on_drive_a = where.cfg_dir == kDefaultCfgDir;
  std::optional<std::string> dir = ExampleDirectory(where);
  if (!dir) {
    if (on_drive_a && !where.host_dir) {
      Complain(no_drive_a);
      return 1;
    }
    Complain(WhyNotOpened(where, charset));
    Complain(_("nothing was written: --init puts the example in the directory that ZUKIRA "
               "names only when that directory exists"));
    return 1;
  }
  std::optional<std::string> path = put(*dir);
  if (!path) return 1;
  if (!quiet) {
    std::printf("zukira: %s\n",
                (on_drive_a ? Format(_("put the example configuration in %s (drive A:)"),
                                     shown(*path).c_str())
                            : Format(_("put the example configuration in %s (the directory "
                                       "that ZUKIRA names)"),
                                     shown(*path).c_str()))
                    .c_str());
  }
  return 0;
}

}  // namespace zukira::wrapper
