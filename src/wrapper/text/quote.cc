#include "wrapper/text/quote.h"

#include <cstdint>

#include "platform/shift_jis.h"
#include "platform/utf8.h"

namespace zukira::wrapper {
namespace {

// The invisible format characters: the bidirectional controls, which turn
// the text around them on a terminal, the zero-width ones and the like. A
// dry run writes them as escapes, so that what it shows is what would run.
bool IsInvisibleFormat(std::uint32_t code) {
  struct Range {
    std::uint32_t first, last;
  };
  static constexpr Range kRanges[] = {
      {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E},   {0x200B, 0x200F},
      {0x2028, 0x202E}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
      {0xE0000, 0xE007F},
  };
  for (const Range& range : kRanges) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

// The length of the printable character at the start of text, or 0 when it
// does not begin with one.
std::size_t PrintableAt(std::string_view text, const platform::HostCharset& charset) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = b(0);
  if (first < 0x80) return first >= 0x20 && first != 0x7F ? 1 : 0;
  if (charset.is_shift_jis()) {
    if (first >= 0xA1 && first <= 0xDF) return 1;  // half-width katakana
    if (platform::IsLeadByte(first) && text.size() >= 2 && platform::IsTrailByte(b(1))) {
      return 2;
    }
    return 0;
  }
  // UTF-8, shortest form only, no surrogates, no C1 controls.
  const auto [length, code] = platform::utf8::Decode(text, platform::utf8::Strictness::kStrict);
  if (length == 0 || code < 0xA0 || IsInvisibleFormat(code)) return 0;
  return length;
}

bool IsPlainWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

bool IsPrintable(std::string_view text, const platform::HostCharset& charset) {
  while (!text.empty()) {
    std::size_t n = PrintableAt(text, charset);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string ShellWord(std::string_view bytes, const platform::HostCharset& charset) {
  if (bytes.empty()) return "''";
  bool plain = true;
  for (char c : bytes) plain = plain && IsPlainWordByte(c);
  if (plain) return std::string(bytes);

  if (IsPrintable(bytes, charset)) {
    std::string word = "'";
    for (char c : bytes) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
  }

  std::string format;
  while (!bytes.empty()) {
    std::size_t n = PrintableAt(bytes, charset);
    // printf reads bytes: a Shift-JIS character whose second byte is 0x5C
    // would read as an escape, so it is written as escapes too.
    if (n == 0 || (n == 2 && bytes[1] == '\\')) {
      for (std::size_t i = 0; i < (n == 0 ? 1 : n); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        format += '\\';
        format += static_cast<char>('0' + (byte >> 6));
        format += static_cast<char>('0' + ((byte >> 3) & 7));
        format += static_cast<char>('0' + (byte & 7));
      }
      if (n == 0) n = 1;
    } else if (bytes[0] == '\'') {
      format += "'\\''";
    } else if (bytes[0] == '\\') {
      format += "\\\\";
    } else if (bytes[0] == '%') {
      format += "%%";
    } else {
      format.append(bytes.substr(0, n));
    }
    bytes.remove_prefix(n);
  }
  return "\"$(printf '" + format + "')\"";
}

}  // namespace zukira::wrapper
