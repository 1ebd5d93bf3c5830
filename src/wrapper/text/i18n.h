// The wrapper's own messages go through gettext: written in English in the
// source, translated by the catalogs of po/, chosen by LANGUAGE, LC_ALL and
// LC_MESSAGES as usual. The program itself never uses this.
//
// Windows has no gettext: there the same compiled catalogs are read by the
// wrapper itself (mo_catalog.h, i18n-win32.cc) behind the same two names.
#pragma once

#include <string>

namespace zukira::wrapper {
// The message in the user's language, when its translation takes the English
// text's arguments; else the English text (i18n_check.h). Each host has its
// own (i18n-posix.cc: gettext; i18n-win32.cc: the catalog reader).
const char* Translate(const char* message);
const char* TranslatePlural(const char* one, const char* many, unsigned long n);
}  // namespace zukira::wrapper
#define _(text) ::zukira::wrapper::Translate(text)
#define ngettext(one, many, n) ::zukira::wrapper::TranslatePlural(one, many, n)
// A message marked for the catalog where it is written, translated where it
// is shown.
#define N_(text) text

namespace zukira::wrapper {

// The text domain of the wrapper's catalogs.
inline constexpr const char* kTextDomain = "zukira";

// Binds the text domain to the catalogs under locale_dir
// (locale_dir/LANG/LC_MESSAGES/zukira.mo) and makes it the default.
void BindCatalogs(const std::string& locale_dir);

}  // namespace zukira::wrapper
