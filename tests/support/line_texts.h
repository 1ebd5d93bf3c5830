// Configuration texts for the tests of the line reader and of the scans under
// it, made the same way for both.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace zukira::test {

// Lines that mostly begin with a quote and end in CR LF, of lengths around a
// 64-byte chunk, now and then broken by a lone CR, a lone LF, a NUL byte or
// a line end doubled; long ones on request.
inline std::string QuotedText(std::size_t size, unsigned variant, bool long_lines) {
  std::mt19937 random(variant);
  std::string text;
  while (text.size() < size) {
    if (random() % 5 != 0) text += '\'';
    std::size_t length = random() % 130;
    if (long_lines && random() % 60 == 0) length = 30000 + random() % 2767;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + random() % 90);
    switch (random() % 30) {
      case 0: text += "\r"; break;
      case 1: text += "\n"; break;
      case 2: text += std::string(1, '\0'); break;
      case 3: text += "\n\r\n"; break;
      case 4: text += "\r\n\n"; break;
      case 5: text += "\r\r\n"; break;
      default: text += "\r\n"; break;
    }
  }
  return text;
}

}  // namespace zukira::test
