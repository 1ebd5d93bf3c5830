// The wrapper's messages on a POSIX host: gettext, with its catalogs bound
// to the wrapper's tree.
#include <libintl.h>

#include <clocale>
#include <cstring>

#include "wrapper/i18n-posix.h"
#include "wrapper/i18n.h"
#include "wrapper/i18n_check.h"

namespace zukira::wrapper {

void PrepareMessages() {
  // The static's initializer runs once, even with several threads. Categories not set here, such
  // as LC_NUMERIC, are left alone.
  static const bool prepared = [] {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    return true;
  }();
  (void)prepared;
}

const char* ErrorText(int error) {
  PrepareMessages();
  // The text may be overwritten by a later strerror call, so use or copy it first.
  return std::strerror(error);
}

const char* SignalText(int number) {
  PrepareMessages();
  return strsignal(number);
}

const char* Translate(const char* message) {
  PrepareMessages();
  return CheckedTranslation(message, gettext(message));
}

const char* TranslatePlural(const char* one, const char* many, unsigned long n) {
  PrepareMessages();
  // The parentheses keep the ngettext macro of i18n.h from expanding, which would make this
  // function call itself without end.
  return CheckedPluralTranslation(one, many, n, (ngettext)(one, many, n));
}

void BindCatalogs(const std::string& locale_dir) {
  bindtextdomain(kTextDomain, locale_dir.c_str());
  textdomain(kTextDomain);
}

}  // namespace zukira::wrapper
