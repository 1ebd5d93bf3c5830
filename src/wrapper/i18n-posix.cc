// The wrapper's messages on a POSIX host: gettext, with its catalogs bound
// to the wrapper's tree.
#include <libintl.h>

#include "wrapper/i18n.h"
#include "wrapper/i18n_check.h"

namespace zukira::wrapper {

const char* Translate(const char* message) {
  return CheckedTranslation(message, gettext(message));
}

const char* TranslatePlural(const char* one, const char* many, unsigned long n) {
  return CheckedPluralTranslation(one, many, n, (ngettext)(one, many, n));
}

void BindCatalogs(const std::string& locale_dir) {
  bindtextdomain(kTextDomain, locale_dir.c_str());
  textdomain(kTextDomain);
}

}  // namespace zukira::wrapper
