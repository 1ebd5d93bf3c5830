#include "platform/shift_jis.h"

namespace zukira::platform {

namespace {

// Hands each byte of text to visit as the rule makes it: a-z upper-cased,
// both bytes of a double-byte character as they are. Stops when visit says
// false.
template <class Visit>
bool EachUpperCased(std::string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b) && i + 1 < text.size()) {
      if (!visit(i, text[i]) || !visit(i + 1, text[i + 1])) return false;
      ++i;
      continue;
    }
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 0x20);
    if (!visit(i, static_cast<char>(b))) return false;
  }
  return true;
}

}  // namespace

std::string UpperCaseHalfWidthLetters(std::string_view text) {
  std::string out(text);
  EachUpperCased(text, [&](std::size_t i, char c) {
    out[i] = c;
    return true;
  });
  return out;
}

bool UpperCasesTo(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         EachUpperCased(text, [&](std::size_t i, char c) { return upper[i] == c; });
}

}  // namespace zukira::platform
