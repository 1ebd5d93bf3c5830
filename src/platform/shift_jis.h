// Shift-JIS as MS-DOS on the PC-9801 reads it: which bytes begin a
// double-byte character, and DOS case folding. Everything that walks a text
// character by character, above and inside the platform layer, asks here.
#pragma once

#include <string>
#include <string_view>

namespace zukira::platform {

// 0x81-0x9F and 0xE0-0xFC begin a double-byte character; the byte after one
// belongs to it whatever its value.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsLeadByte(char b) {
  return IsLeadByte(static_cast<unsigned char>(b));
}

// The length of the character that begins at byte i: 2 for a lead byte with
// a byte after it, else 1.
constexpr std::size_t CharacterLength(std::string_view text, std::size_t i) {
  return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// 0x40-0x7E and 0x80-0xFC can follow a lead byte in a CP932 character.
constexpr bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
constexpr bool IsTrailByte(char b) {
  return IsTrailByte(static_cast<unsigned char>(b));
}

// a-z upper-cased, walking the text as Shift-JIS so that a second byte is
// never changed: the case folding of DOS names and of the command argument.
std::string UpperCaseHalfWidthLetters(std::string_view text);
// Whether UpperCaseHalfWidthLetters(text) == upper, without making the
// upper-cased copy: a directory of many entries is compared name by name.
bool UpperCasesTo(std::string_view text, std::string_view upper);

}  // namespace zukira::platform
