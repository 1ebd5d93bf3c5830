// The wrapper's messages on a POSIX host: gettext, with its catalogs bound
// to the wrapper's tree.
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/charset.h"

#include "wrapper/text/i18n-posix.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/i18n_check.h"

extern char** environ;

namespace zukira::wrapper {

void PrepareMessages() {
  static const bool prepared = [] {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    return true;
  }();
  (void)prepared;
}

const char* ErrorText(int error) {
  PrepareMessages();
  return std::strerror(error);
}

const char* SignalText(int number) {
  PrepareMessages();
  return strsignal(number);
}

namespace {

// The translation's text as UTF-8: gettext gives it in the locale's
// charset, which on this host is Shift-JIS or else taken for UTF-8 (a text
// in another one is no UTF-8, and its translation is not used).
std::optional<std::string> InUtf8(const char* translated) {
  if (!platform::HostCharset::FromLocale().is_shift_jis()) return translated;
  return platform::Cp932ToUtf8(translated);
}

// The user's LANGUAGE, when LimitLanguageToNames changed it.
std::optional<std::string>& UsersLanguage() {
  static std::optional<std::string> language;
  return language;
}

}  // namespace

const char* Translate(const char* message) {
  PrepareMessages();
  const char* translated = gettext(message);
  if (translated == message) return message;
  std::optional<std::string> utf8 = InUtf8(translated);
  return utf8 ? CheckedTranslation(message, translated, *utf8) : message;
}

const char* TranslatePlural(const char* one, const char* many, unsigned long n) {
  PrepareMessages();
  const char* translated = (ngettext)(one, many, n);
  if (translated == one || translated == many) return translated;
  std::optional<std::string> utf8 = InUtf8(translated);
  return CheckedPluralTranslation(one, many, n, utf8 ? translated : (n == 1 ? one : many),
                                  utf8.value_or(""));
}

void LimitLanguageToNames() {
  const char* value = std::getenv("LANGUAGE");
  if (value == nullptr) return;
  const std::string names = CatalogLanguages(value);
  if (names == value) return;
  if (!UsersLanguage()) UsersLanguage() = value;
  if (names.empty()) {
    unsetenv("LANGUAGE");
  } else {
    setenv("LANGUAGE", names.c_str(), 1);
  }
}

void GiveLanguageBack() {
  if (UsersLanguage()) setenv("LANGUAGE", UsersLanguage()->c_str(), 1);
}

std::vector<std::string> UsersEnvironment() {
  std::vector<std::string> entries;
  bool given = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    if (UsersLanguage() && text.starts_with("LANGUAGE=")) {
      entries.push_back("LANGUAGE=" + *UsersLanguage());
      given = true;
    } else {
      entries.emplace_back(text);
    }
  }
  if (UsersLanguage() && !given) entries.push_back("LANGUAGE=" + *UsersLanguage());
  return entries;
}

void BindCatalogs(const std::string& locale_dir) {
  bindtextdomain(kTextDomain, locale_dir.c_str());
  textdomain(kTextDomain);
}

}  // namespace zukira::wrapper
