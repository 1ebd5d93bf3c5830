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

}  // namespace zukira::platform
