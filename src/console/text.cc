/*
 * Trims, upper-cases, searches and joins byte strings in which a character may take two bytes.
 * Trimming and case change walk over whole characters, so a second byte is not mistaken for a
 * letter or a blank. TrimBlanks returns a view into the caller's text, which must outlive it;
 * Normalize copies that view while changing case.
 */
#include "console/text.h"

#include <vector>

#include "errors/basic_error.h"

namespace zukira {
namespace {

constexpr char kFullWidthBlank[] = "\x81\x40";

// Length of the text without its trailing blanks: a trailing 0x20 byte goes
// whatever stands before it, a trailing full-width blank only when it is a
// whole character, counting characters from the start of the text.
std::size_t EndWithoutTrailingBlanks(std::string_view text) {
  // In 0x81 0x81 0x40 characters start at bytes 0 and 2. The last two bytes look like a full-width
  // blank, but none starts at byte 1, so they stay.
  std::vector<bool> starts(text.size(), false);
  for (std::size_t i = 0; i < text.size(); i += IsLeadByte(text[i]) ? 2 : 1) {
    starts[i] = true;
  }
  std::size_t end = text.size();
  while (end > 0) {
    if (text[end - 1] == ' ') {
      --end;
    } else if (end >= 2 && starts[end - 2] &&
               text.substr(end - 2, 2) == kFullWidthBlank) {
      end -= 2;
    } else {
      break;
    }
  }
  return end;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  text = text.substr(0, EndWithoutTrailingBlanks(text));
  // The front needs no map of starts, because whole characters are removed and the rest begins
  // with one again.
  while (!text.empty()) {
    if (text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.starts_with(kFullWidthBlank)) {
      text.remove_prefix(2);
    } else {
      break;
    }
  }
  return text;
}

std::string Normalize(std::string_view text) {
  return UpperCaseHalfAndFullWidthLetters(TrimBlanks(text));
}

std::string UpperCaseHalfAndFullWidthLetters(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 0x20);
    } else if (IsLeadByte(b) && i + 1 < out.size()) {
      auto second = static_cast<unsigned char>(out[i + 1]);
      // Full-width a-z (0x82 0x81..0x9A) become A-Z (0x82 0x60..0x79).
      if (b == 0x82 && second >= 0x81 && second <= 0x9A) {
        out[i + 1] = static_cast<char>(second - 0x21);
      }
      ++i;
    }
  }
  return out;
}

std::string AddSeparator(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::int16_t Find(std::string_view text, std::string_view pattern) {
  // Tested first because an empty pattern is found at once, even in an empty text, and would give
  // 1.
  if (text.empty()) return 0;
  std::size_t at = text.find(pattern);
  if (at == std::string_view::npos) return 0;
  return static_cast<std::int16_t>(at + 1);
}

std::string Join(std::string_view a, std::string_view b) {
  return Join(a, b, {});
}

std::string Join(std::string_view a, std::string_view b, std::string_view c) {
  // Checked before any memory is reserved; a result of exactly 32767 bytes still passes.
  if (a.size() + b.size() + c.size() > kMaxTextLength) {
    Raise(err::kIllegalFunctionCall);
  }
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

}  // namespace zukira
