#include "wrapper/text/visible.h"

#include "platform/shift_jis.h"

namespace zukira::wrapper {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at the start of text and its code point;
// 0 when it is not a valid, shortest sequence.
std::size_t DecodeUtf8(std::string_view text, char32_t& code) {
  auto b = static_cast<unsigned char>(text[0]);
  if (b < 0x80) {
    code = b;
    return 1;
  }
  std::size_t length = 0;
  char32_t minimum = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  code = b & (0x7F >> length);
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = (code << 6) | (c & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string VisibleCp932(std::string_view cp932,
                         const platform::HostCharset& charset) {
  std::string out;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t length = platform::CharacterLength(cp932, i);
    out += charset.RenderCharacter(cp932.substr(i, length));
    i += length;
  }
  return out;
}

std::string VisibleHostText(std::string_view host,
                            const platform::HostCharset& charset) {
  if (charset.is_shift_jis()) return VisibleCp932(host, charset);
  std::string out;
  for (std::size_t i = 0; i < host.size();) {
    char32_t code = 0;
    std::size_t length = DecodeUtf8(host.substr(i), code);
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (code < 0x20 || code == 0x7F) {
      out += charset.RenderCharacter(host.substr(i, 1));
    } else if (code >= 0x80 && code < 0xA0) {
      out += kReplacement;
    } else {
      out += host.substr(i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace zukira::wrapper
