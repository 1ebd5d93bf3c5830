#include "wrapper/check.h"

#include <cstdio>

#include "wrapper/i18n.h"

namespace zukira::wrapper {

int RunCheck(const std::optional<std::string>&) {
  std::fprintf(stderr, "zukira: %s\n", _("--check is not available yet"));
  return 2;
}

}  // namespace zukira::wrapper
