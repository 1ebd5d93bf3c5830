/*
 * Answers --init with a message on standard error and status 2.
 */
#include "wrapper/init.h"

#include <cstdio>

#include "wrapper/i18n.h"

namespace zukira::wrapper {

int RunInit(const std::string&) {
  std::fprintf(stderr, "zukira: %s\n", _("--init is not available yet"));
  return 2;
}

}  // namespace zukira::wrapper
