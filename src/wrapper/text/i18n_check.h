// A translated message is a printf format too, and text for a terminal: it
// may be used only when it takes the same arguments, in the same order, as
// the English text, is no larger by a width of its own, and sends nothing
// but text. A catalog is a file like any other and may come from anywhere
// that LANGUAGE points; only names of languages are taken from LANGUAGE.
#pragma once

#include <string>
#include <string_view>

namespace zukira::wrapper {

// Whether the two formats convert the same arguments: the same conversions
// (%s, %d, %zu ...) for each argument, by position (%2$s) or in order, with
// no width or precision that the English text does not have for it. %n, an
// argument for a width or a precision, and a format that cannot be read
// never match.
bool SameConversions(std::string_view english, std::string_view translated);

// Whether a text (UTF-8) may reach a terminal: valid UTF-8 with no control
// character but LF and TAB (no other C0 control, no DEL, nothing from U+0080
// to U+009F).
bool ShowableText(std::string_view utf8);

// The entries of a LANGUAGE list that name a language, in their order: an
// entry that holds "/" or "\" or begins with "." would name a directory of
// catalogs, anywhere, and is left out.
std::string CatalogLanguages(std::string_view list);

// The translation when it takes the English text's arguments and its text,
// in UTF-8 as given, may be shown; else the English text.
inline const char* CheckedTranslation(const char* english, const char* translated,
                                      std::string_view translated_utf8) {
  return translated != english && SameConversions(english, translated) &&
                 ShowableText(translated_utf8)
             ? translated
             : english;
}
// The same for a translation in UTF-8.
inline const char* CheckedTranslation(const char* english, const char* translated) {
  return CheckedTranslation(english, translated, translated);
}

// The same for the plural form chosen for n: the English form for n when
// the translation may not be used.
inline const char* CheckedPluralTranslation(const char* one, const char* many, unsigned long n,
                                            const char* translated,
                                            std::string_view translated_utf8) {
  if (translated == one || translated == many) return translated;
  return SameConversions(many, translated) && ShowableText(translated_utf8) ? translated
                                                                             : (n == 1 ? one : many);
}
inline const char* CheckedPluralTranslation(const char* one, const char* many, unsigned long n,
                                            const char* translated) {
  return CheckedPluralTranslation(one, many, n, translated, translated);
}

}  // namespace zukira::wrapper
