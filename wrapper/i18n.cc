/*
 * Points gettext at the wrapper's catalogs; messages looked up earlier stay untranslated.
 */
#include "wrapper/i18n.h"

namespace zukira::wrapper {

void BindCatalogs(const std::string& locale_dir) {
  bindtextdomain(kTextDomain, locale_dir.c_str());
  textdomain(kTextDomain);
}

}  // namespace zukira::wrapper
