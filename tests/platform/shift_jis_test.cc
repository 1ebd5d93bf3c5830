// Shift-JIS as the system reads it: the byte ranges that begin a double-byte
// character and that may follow the first byte, and the folding of a-z that
// passes over the second byte of every double-byte character.
#include "platform/shift_jis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::test {
namespace {

using platform::IsLeadByte;
using platform::IsTrailByte;
using platform::UpperCaseHalfWidthLetters;

TEST(ShiftJisTest, LeadAndTrailByteRangesEndWhereTheyShould) {
  struct Case {
    int byte;
    bool lead;
    bool trail;
  };
  const Case cases[] = {
      {0x00, false, false}, {0x3F, false, false}, {0x40, false, true},
      {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true},
      {0x81, true, true},   {0x9F, true, true},   {0xA0, false, true},
      {0xDF, false, true},  {0xE0, true, true},   {0xFC, true, true},
      {0xFD, false, false}, {0xFF, false, false},
  };
  for (const Case& c : cases) {
    auto b = static_cast<unsigned char>(c.byte);
    EXPECT_EQ(IsLeadByte(b), c.lead) << std::hex << c.byte;
    EXPECT_EQ(IsTrailByte(b), c.trail) << std::hex << c.byte;
    // The char forms read the byte the same way.
    EXPECT_EQ(IsLeadByte(static_cast<char>(b)), c.lead) << std::hex << c.byte;
    EXPECT_EQ(IsTrailByte(static_cast<char>(b)), c.trail) << std::hex << c.byte;
  }
}

TEST(UpperCaseHalfWidthLettersTest, OnlyHalfWidthLettersChange) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"letters", "memo.txt /bat", "MEMO.TXT /BAT"},
      // Full-width a b c.
      {"full-width letters unchanged", "\x82\x81\x82\x82\x82\x83",
       "\x82\x81\x82\x82\x82\x83"},
      // Katakana bi and di, whose second bytes are r and a.
      {"second bytes in a-z unchanged", "\x83\x72\x83\x61x", "\x83\x72\x83\x61X"},
      {"half-width katakana unchanged", "\xB1\xB2\xB3", "\xB1\xB2\xB3"},
      // 0x81 0x40 is the full-width blank.
      {"blanks kept at both ends", " \x81\x40" "a ", " \x81\x40" "A "},
      {"a lead byte last", "z\xE0", "Z\xE0"},
      // The limits of the lead-byte ranges 0x81-0x9F and 0xE0-0xFC: after a
      // lead byte, a second byte in a-z stays; after any other byte it is a
      // letter.
      {"0x80 is no lead byte", "\x80" "a", "\x80" "A"},
      {"0x81 is the first lead byte", "\x81" "a", "\x81" "a"},
      {"0x9F is a lead byte", "\x9F" "a", "\x9F" "a"},
      {"0xA0 is no lead byte", "\xA0" "a", "\xA0" "A"},
      {"0xDF is no lead byte", "\xDF" "a", "\xDF" "A"},
      {"0xE0 is a lead byte", "\xE0" "a", "\xE0" "a"},
      {"0xFC is the last lead byte", "\xFC" "a", "\xFC" "a"},
      {"0xFD is no lead byte", "\xFD" "a", "\xFD" "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCaseHalfWidthLetters(c.in), c.want) << c.name;
    // The comparison in place follows the same rule.
    EXPECT_TRUE(platform::UpperCasesTo(c.in, c.want)) << c.name;
    if (c.in != c.want) {
      EXPECT_FALSE(platform::UpperCasesTo(c.want, c.in)) << c.name;
    }
    EXPECT_FALSE(platform::UpperCasesTo(c.in, c.want + "A")) << c.name;
  }
}

TEST(UpperCaseHalfWidthLettersTest, FoldsDosNames) {
  EXPECT_EQ(UpperCaseHalfWidthLetters("zukira.cfg"), "ZUKIRA.CFG");
  EXPECT_EQ(UpperCaseHalfWidthLetters("\x83\x72" "a"), "\x83\x72" "A");
  EXPECT_EQ(UpperCaseHalfWidthLetters("\x82\x81"), "\x82\x81");  // full-width a stays
  EXPECT_EQ(UpperCaseHalfWidthLetters("\xB1z"), "\xB1Z");  // half-width katakana is one byte
  EXPECT_EQ(UpperCaseHalfWidthLetters("a\x83"), "A\x83");  // a lone lead byte at the end
}

}  // namespace
}  // namespace zukira::test
