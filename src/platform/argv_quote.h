// One argument of a Windows command line, quoted so that CommandLineToArgvW
// (and the C runtime that follows its rules) reads back exactly its
// characters: in double quotes, each backslash before a quote doubled and
// the quote escaped, and the backslashes before the closing quote doubled.
// Only '\\' and '"' matter, so one rule serves UTF-8 and UTF-16 alike.
#pragma once

#include <string>
#include <string_view>

namespace zukira::platform {

template <class Char>
std::basic_string<Char> QuoteForArgv(std::basic_string_view<Char> argument) {
  constexpr Char kQuote = static_cast<Char>('"');
  constexpr Char kBackslash = static_cast<Char>('\\');
  std::basic_string<Char> quoted(1, kQuote);
  std::size_t backslashes = 0;
  for (Char c : argument) {
    if (c == kBackslash) {
      ++backslashes;
      continue;
    }
    quoted.append(c == kQuote ? backslashes * 2 + 1 : backslashes, kBackslash);
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, kBackslash);
  quoted += kQuote;
  return quoted;
}

}  // namespace zukira::platform
