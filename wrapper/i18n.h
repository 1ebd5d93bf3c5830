// The wrapper's own messages go through gettext: written in English in the
// source, translated by the catalogs of po/, chosen by LANGUAGE, LC_ALL and
// LC_MESSAGES as usual. The program itself never uses this.
#pragma once

#include <libintl.h>

#include <string>

#define _(text) gettext(text)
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
