// Text helpers on Shift-JIS byte strings: the normalisation rule of the system
// (which bytes are blanks, which letters change case, how double-byte
// characters are recognised), the search rule and the text length limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shift_jis.h"

namespace zukira {

// A text holds at most this many bytes.
inline constexpr std::size_t kMaxTextLength = 32767;

// 0x81-0x9F and 0xE0-0xFC begin a double-byte character; the byte after one
// belongs to it whatever its value.
using platform::IsLeadByte;

// Blanks removed at both ends (0x20 and the full-width 0x81 0x40, a whole
// character at the end), then a-z and the full-width a-z upper-cased. The
// length never grows.
std::string Normalize(std::string_view text);
// The trimming of Normalize on its own: the text without those blanks.
std::string_view TrimBlanks(std::string_view text);

// The text with one "\" appended, unless it is empty or its last byte is 0x5C.
std::string AddSeparator(std::string_view text);

// a-z and the full-width a-z upper-cased, walking the text as Shift-JIS so a
// second byte is never changed: the case rule of Normalize on its own.
std::string UpperCaseHalfAndFullWidthLetters(std::string_view text);

// Upper-cases the half-width letters a-z, walking the text as Shift-JIS so a
// second byte is never changed (the folding of DOS names).
using platform::UpperCaseHalfWidthLetters;

// The search rule: 1-based position of the first occurrence of the pattern,
// compared byte for byte; 0 when it is absent or the text is empty.
std::int16_t Find(std::string_view text, std::string_view pattern);

// Joins texts; raises error 5 when the result would pass the length limit.
std::string Join(std::string_view a, std::string_view b);
std::string Join(std::string_view a, std::string_view b, std::string_view c);

}  // namespace zukira
