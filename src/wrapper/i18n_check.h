// A translated message is a printf format too: it may be used only when it
// takes the same arguments, in the same order, as the English text. A
// catalog is a file like any other and may come from anywhere that
// LANGUAGE points.
#pragma once

#include <string_view>

namespace zukira::wrapper {

// Whether the two formats convert the same arguments: the same conversions
// (%s, %d, %zu ...) for each argument, by position (%2$s) or in order. %n,
// and a format that cannot be read, never match.
bool SameConversions(std::string_view english, std::string_view translated);

// The translation when it takes the English text's arguments; else the
// English text.
inline const char* CheckedTranslation(const char* english, const char* translated) {
  return translated != english && SameConversions(english, translated) ? translated : english;
}

// The same for the plural form chosen for n: the English form for n when
// the translation takes other arguments.
inline const char* CheckedPluralTranslation(const char* one, const char* many, unsigned long n,
                                            const char* translated) {
  if (translated == one || translated == many) return translated;
  return SameConversions(many, translated) ? translated : (n == 1 ? one : many);
}

}  // namespace zukira::wrapper
