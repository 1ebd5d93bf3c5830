/*
 * Checks how UTF-8 is decoded, measured, validated and written, under three strictnesses that each
 * accept less than the one before. kLeadBits goes by the first byte's high bits and the
 * continuation bytes behind it; kShape also refuses the first bytes C0, C1 and F5 to FF; kStrict
 * further refuses overlong forms, surrogates and values past U+10FFFF. The tests also hold the
 * functions against each other: a decoded length must match the one told by the first byte, and an
 * appended code point must decode back to itself.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zukira::platform::utf8 {
namespace {

using enum Strictness;

// Each sequence as each strictness reads it: the callers' behaviour rests on
// this table (a key from a terminal and an editor's text take kShape, a
// key's bytes swallowed take kLeadBits, text to be shown takes kStrict).
TEST(Utf8Test, EachStrictnessDecodesAsItSays) {
  struct Case {
    const char* name;
    std::string bytes;
    Sequence lead_bits, shape, strict;
  };
  // Stands for "nothing decoded". The length tells it from a real NUL, which also has code 0 but
  // length 1.
  const Sequence kNone{};
  // The odd values under kLeadBits are plain bit arithmetic: F5 leaves 5 in its low three bits,
  // and 5 shifted left by 18 is 0x140000; FF leaves 7, which gives 0x1C0000. An overlong form
  // works out the same way: E0 9F BF is 0x1F shifted left by 6, plus 0x3F, or 0x7FF, which two
  // bytes could hold.
  const std::vector<Case> cases = {
      {"empty", "", kNone, kNone, kNone},
      {"NUL", std::string(1, '\0'), {1, 0}, {1, 0}, {1, 0}},
      {"the last ASCII byte", "\x7F", {1, 0x7F}, {1, 0x7F}, {1, 0x7F}},
      {"only the first sequence", "\xC3\xA9X", {2, 0xE9}, {2, 0xE9}, {2, 0xE9}},
      // The extremes of each length.
      {"U+0080", "\xC2\x80", {2, 0x80}, {2, 0x80}, {2, 0x80}},
      {"U+07FF", "\xDF\xBF", {2, 0x7FF}, {2, 0x7FF}, {2, 0x7FF}},
      {"U+0800", "\xE0\xA0\x80", {3, 0x800}, {3, 0x800}, {3, 0x800}},
      {"U+FFFF", "\xEF\xBF\xBF", {3, 0xFFFF}, {3, 0xFFFF}, {3, 0xFFFF}},
      {"U+10000", "\xF0\x90\x80\x80", {4, 0x10000}, {4, 0x10000}, {4, 0x10000}},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", {4, 0x10FFFF}, {4, 0x10FFFF}, {4, 0x10FFFF}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {4, 0x110000}, {4, 0x110000}, kNone},
      {"a first byte past F4", "\xF5\x80\x80\x80", {4, 0x140000}, kNone, kNone},
      {"FF", "\xFF\x80\x80\x80", {4, 0x1C0000}, kNone, kNone},
      // Overlong forms.
      {"NUL in two bytes", "\xC0\x80", {2, 0}, kNone, kNone},
      {"U+007F in two bytes", "\xC1\xBF", {2, 0x7F}, kNone, kNone},
      {"NUL in three bytes", "\xE0\x80\x80", {3, 0}, {3, 0}, kNone},
      {"U+07FF in three bytes", "\xE0\x9F\xBF", {3, 0x7FF}, {3, 0x7FF}, kNone},
      {"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", {4, 0xFFFF}, {4, 0xFFFF}, kNone},
      // Surrogates, and the code points around them.
      {"U+D7FF", "\xED\x9F\xBF", {3, 0xD7FF}, {3, 0xD7FF}, {3, 0xD7FF}},
      {"U+D800", "\xED\xA0\x80", {3, 0xD800}, {3, 0xD800}, kNone},
      {"U+DFFF", "\xED\xBF\xBF", {3, 0xDFFF}, {3, 0xDFFF}, kNone},
      {"U+E000", "\xEE\x80\x80", {3, 0xE000}, {3, 0xE000}, {3, 0xE000}},
      // Continuation bytes where a first byte should be, and sequences cut
      // short.
      {"a lone continuation byte", "\x80", kNone, kNone, kNone},
      {"BF, then one", "\xBF\x80", kNone, kNone, kNone},
      {"a first byte alone", "\xC2", kNone, kNone, kNone},
      {"two of three", "\xE3\x81", kNone, kNone, kNone},
      {"three of four", "\xF0\x9F\x98", kNone, kNone, kNone},
      {"ASCII where a continuation should be", "\xE3\x41\x82", kNone, kNone, kNone},
      {"a first byte in place of a continuation", "\xC2\xC3\xA9", kNone, kNone, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, kLeadBits), c.lead_bits) << c.name;
    EXPECT_EQ(Decode(c.bytes, kShape), c.shape) << c.name;
    EXPECT_EQ(Decode(c.bytes, kStrict), c.strict) << c.name;
    // The empty case has no first byte to look at.
    if (!c.bytes.empty()) {
      auto first = static_cast<unsigned char>(c.bytes[0]);
      // A sequence that decodes is as long as its first byte says.
      if (c.shape.length != 0) {
        // This holds in one direction only: E3 81 decodes to nothing, though its first byte
        // announces three. The call that names no strictness must agree with the kShape column.
        EXPECT_EQ(SequenceLength(first), c.shape.length) << c.name;
      }
      if (c.lead_bits.length != 0) {
        EXPECT_EQ(SequenceLength(first, kLeadBits), c.lead_bits.length) << c.name;
      }
    }
  }
}

TEST(Utf8Test, SequenceLengthByFirstByte) {
  struct Case {
    unsigned char first, last;
    std::size_t lead_bits, shape;
  };
  // The rows cover all 256 byte values with no gap, so a length that changes for a single byte
  // shows up here.
  for (const Case& c : std::vector<Case>{{0x00, 0x7F, 1, 1},
                                         {0x80, 0xBF, 0, 0},
                                         {0xC0, 0xC1, 2, 0},
                                         {0xC2, 0xDF, 2, 2},
                                         {0xE0, 0xEF, 3, 3},
                                         {0xF0, 0xF4, 4, 4},
                                         {0xF5, 0xFF, 4, 0}}) {
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the last row
    // would never end.
    for (int b = c.first; b <= c.last; ++b) {
      auto byte = static_cast<unsigned char>(b);
      EXPECT_EQ(SequenceLength(byte, kLeadBits), c.lead_bits) << b;
      EXPECT_EQ(SequenceLength(byte, kShape), c.shape) << b;
      // The first byte alone gives kStrict nothing more to refuse than kShape: whether E0 begins
      // an overlong form, or ED a surrogate, shows only in the second byte.
      EXPECT_EQ(SequenceLength(byte, kStrict), c.shape) << b;
      // Only the row 0x80 to 0xBF starts at 0x80, so this expects true there and false in the
      // other rows.
      EXPECT_EQ(IsContinuation(byte), c.first == 0x80) << b;
    }
  }
}

TEST(Utf8Test, TextIsValidWhenItIsWholeSequences) {
  struct Case {
    std::string text;
    bool shape, strict;
  };
  // One bad sequence spoils the whole text, wherever it stands. The CP932 text fails under both
  // strictnesses because 0x83 is a continuation byte where a first byte is due.
  for (const Case& c : std::vector<Case>{{"", true, true},
                                         {"plain", true, true},
                                         {"caf\xC3\xA9 \xE3\x83\xA1\xE3\x83\xA2", true, true},
                                         {"a surrogate \xED\xA0\x80", true, false},
                                         {"overlong \xE0\x80\xAF", true, false},
                                         {"cut short \xE3\x83", false, false},
                                         {"\xC0\xAF overlong in two bytes", false, false},
                                         {"CP932 \x83\x81\x83\x82", false, false}}) {
    EXPECT_EQ(IsValid(c.text, kShape), c.shape) << c.text;
    EXPECT_EQ(IsValid(c.text, kStrict), c.strict) << c.text;
  }
}

TEST(Utf8Test, AppendedCodePointsDecodeBack) {
  // Both sides of each change of length are here, such as 0x7FF with two bytes and 0x800 with
  // three.
  for (char32_t code : {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0x2400u, 0xFFFFu, 0x10000u,
                        0x10FFFFu}) {
    std::string bytes;
    AppendUtf8(bytes, code);
    EXPECT_EQ(Decode(bytes, kStrict), (Sequence{bytes.size(), code}))
        << std::hex << static_cast<std::uint32_t>(code);
    // The comparison above takes its expected length from the output itself; this one fixes it
    // from the code point.
    EXPECT_EQ(bytes.size(), code < 0x80 ? 1U : code < 0x800 ? 2U : code < 0x10000 ? 3U : 4U);
  }
}

TEST(Utf8Test, AsciiIsEveryByteBelow80) {
  EXPECT_TRUE(IsAscii(""));
  // The length is given because a string built from the bare literal would end at the NUL, and
  // 0x7F, the highest ASCII byte, would go untested.
  EXPECT_TRUE(IsAscii(std::string("a\0\x7F", 3)));
  EXPECT_FALSE(IsAscii("\x80"));
  // The first byte past ASCII comes fourth, so looking at the start of the text is not enough.
  EXPECT_FALSE(IsAscii("caf\xC3\xA9"));
}

}  // namespace
}  // namespace zukira::platform::utf8
