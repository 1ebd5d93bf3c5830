#include "platform/shift_jis.h"

namespace zukira::platform {

std::string UpperCaseHalfWidthLetters(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 0x20);
    } else if (IsLeadByte(b)) {
      ++i;
    }
  }
  return out;
}

bool UpperCasesTo(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b) && i + 1 < text.size()) {
      // A double-byte character stays as it is, its second byte too.
      if (text.substr(i, 2) != upper.substr(i, 2)) return false;
      ++i;
      continue;
    }
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 0x20);
    if (static_cast<char>(b) != upper[i]) return false;
  }
  return true;
}

}  // namespace zukira::platform
