// The text helpers: blanks trimmed and letters upper-cased character by
// character, the directory separator, the byte search and the length limit.
#include "console/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/basic_error.h"
#include "support/texts.h"

namespace zukira {
namespace {

using test::Cp;
using test::Hex;
using test::kWideBlank;
using test::Readable;

struct TextCase {
  const char* name;
  std::string in;
  std::string want;
};

// Runs one helper over all rows and goes on after a failure. The message shows hex beside readable
// text, because a difference in blanks or control bytes is hard to see in the text alone.
void ExpectTable(std::string (*helper)(std::string_view),
                 const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    std::string got = helper(c.in);
    EXPECT_EQ(got, c.want) << c.name << ": in [" << Hex(c.in) << "] got ["
                           << Hex(got) << "] \"" << Readable(got)
                           << "\" want [" << Hex(c.want) << "] \""
                           << Readable(c.want) << "\"";
  }
}

// The two kinds of blank may alternate, so one pass per kind is not enough: before the path, a
// half-width pass stops at once on the full-width blank, and a full-width pass then removes only
// that one.
TEST(NormalizeTest, BlanksAtBothEndsAreRemoved) {
  const std::string& w = kWideBlank;
  ExpectTable(Normalize, {
      {"empty", "", ""},
      {"one half-width blank", " ", ""},
      {"one full-width blank", w, ""},
      {"only blanks of both kinds", " " + w + "  " + w + w + " ", ""},
      {"full-width, two half-width and full-width around a path",
       w + "  " + w + "c:\\tools" + w + "  " + w, "C:\\TOOLS"},
      {"blanks inside stay", "  a  " + w + "b ", "A  " + w + "B"},
      {"full-width blank after a half-width one at the end", "ab " + w, "AB"},
      {"leading full-width blank then a letter", w + "x", "X"},
  });
}

// A tab or control byte also stops the trimming. In the second row the first blank goes, then the
// tab ends the walk, so the blank between the tab and the x stays.
TEST(NormalizeTest, OnlyBlanksCountAsBlanks) {
  ExpectTable(Normalize, {
      {"tab at both ends kept, letters still upper-cased", "\tabc\t",
       "\tABC\t"},
      {"blanks outside the tabs go, the tabs stay", " \t x \t" + kWideBlank,
       "\t X \t"},
      {"other control bytes kept", "\x01z\x1f", "\x01Z\x1F"},
  });
}

// Whether the last two bytes are a blank depends on where characters begin, which only a walk from
// the start can tell. The text "aメ@" is 61 83 81 40 and splits into 61, 83 81 and 40. Comparing
// just its last two bytes with 81 40 would cut it to 61 83, a lead byte without its second byte.
TEST(NormalizeTest, TrailingFullWidthBlankMustBeAWholeCharacter) {
  const std::string& w = kWideBlank;
  // メ is 0x83 0x81: with "@" (0x40) after it the text ends in 0x81 0x40,
  // which is not a character of its own.
  ASSERT_EQ(Cp(u8"メ"), "\x83\x81");
  ExpectTable(Normalize, {
      {"メ followed by @ is not trimmed", Cp(u8"メ@"), Cp(u8"メ@")},
      {"the same after a letter", Cp(u8"aメ@"), Cp(u8"Aメ@")},
      {"メ@ and then real blanks", Cp(u8"メ@") + " " + w, Cp(u8"メ@")},
      {"＝ (0x81 0x81) then @ then a full-width blank", Cp(u8"＝@　"),
       Cp(u8"＝@")},
      {"full-width blank after a double-byte character goes whole",
       Cp(u8"表") + w, Cp(u8"表")},
      {"several blanks after a kanji", Cp(u8"漢　　 　"), Cp(u8"漢")},
      {"full-width blanks after メ go, メ stays", Cp(u8"メ") + w + w,
       Cp(u8"メ")},
      {"0x81 0x40 straddling two characters is no blank", "a\x88\x81\x40",
       "A\x88\x81\x40"},
      {"leading blanks before kana", Cp(u8"　 　ビ"), Cp(u8"ビ")},
  });
}

// After the trimming the text may end in a lone lead byte, as 88 20 20 becomes 88, so the
// upper-casing has to cope with one in last place.
TEST(NormalizeTest, TrailingHalfWidthBlankIsRemovedAsAByte) {
  // Only the full-width blank has to be a whole character; a text that ends
  // in the byte 0x20 loses it even when it follows a lead byte.
  ExpectTable(Normalize, {
      {"0x20 after a lead byte", "AB\x88\x20", "AB\x88"},
      {"two of them", "\x88\x20\x20", "\x88"},
  });
}

TEST(NormalizeTest, UpperCasesHalfAndFullWidthLettersOnly) {
  // The second bytes of these two characters are the codes of "r" and "a". Upper-casing byte by
  // byte would turn 83 72 into 83 52, which is another character; the assertions make sure the
  // samples really have such bytes.
  ASSERT_EQ(Cp(u8"ビ"), "\x83\x72");
  ASSERT_EQ(Cp(u8"ヂ"), "\x83\x61");
  // The rows probe both sides of each range: "`" and "{" stand next to "a" and "z", and 82 80 and
  // 82 9B stand next to the full-width letters 82 81 to 82 9A. A lead byte in last place has no
  // partner to read and is copied as it is.
  ExpectTable(Normalize, {
      {"half-width", "abc xyz", "ABC XYZ"},
      {"half-width edges", "`az{", "`AZ{"},
      {"full-width", Cp(u8"ａｂｃ"), Cp(u8"ＡＢＣ")},
      {"full-width range ends", Cp(u8"ａｚ"), Cp(u8"ＡＺ")},
      {"full-width upper case unchanged", Cp(u8"ＡＺ"), Cp(u8"ＡＺ")},
      {"ビ and ヂ keep their second bytes", Cp(u8"ビヂ"), Cp(u8"ビヂ")},
      {"katakana then a letter", Cp(u8"ビa"), Cp(u8"ビA")},
      {"half-width katakana unchanged", Cp(u8"ﾌｧｲﾙｱｲｳﾞ"), Cp(u8"ﾌｧｲﾙｱｲｳﾞ")},
      {"digits, signs and kanji unchanged", Cp(u8"0-9@[`{表"),
       Cp(u8"0-9@[`{表")},
      {"mixed", Cp(u8"memo表.txt ａ"), Cp(u8"MEMO表.TXT Ａ")},
      {"bytes next to the full-width range", "\x82\x80\x82\x9B",
       "\x82\x80\x82\x9B"},
      {"a lead byte last is copied", "ab\x82", "AB\x82"},
      {"a lead byte alone", "\x82", "\x82"},
  });
}

TEST(NormalizeTest, NeverChangesTheLengthOfTheRest) {
  // No blank stands at either end, so nothing may be trimmed. Upper-casing swaps one byte for one
  // and two for two, and the lone lead byte at the end must be neither dropped nor completed.
  std::string text = Cp(u8"ａbｃビﾃｷｽﾄ") + "x\x82";
  EXPECT_EQ(Normalize(text).size(), text.size());
}

TEST(AddSeparatorTest, AppendsOneBackslashUnlessTheLastByteIsOne) {
  // Both samples must end in 0x5C, the code of the backslash; otherwise the rows that use them
  // below would prove nothing about the last-byte test.
  ASSERT_EQ(Cp(u8"ソ"), "\x83\x5C");
  ASSERT_EQ(Cp(u8"表"), "\x95\x5C");
  ExpectTable(AddSeparator, {
      {"empty stays empty", "", ""},
      {"drive", "C:", "C:\\"},
      {"root", "C:\\", "C:\\"},
      {"directory", "C:\\TOOLS", "C:\\TOOLS\\"},
      {"directory with separator", "C:\\TOOLS\\", "C:\\TOOLS\\"},
      // The test is on the last byte: these second bytes are 0x5C.
      {"ソ at the end counts as a separator", Cp(u8"C:\\ソ"), Cp(u8"C:\\ソ")},
      {"表 at the end counts as a separator", Cp(u8"C:\\表"), Cp(u8"C:\\表")},
      {"another kanji at the end does not", Cp(u8"C:\\漢"), Cp(u8"C:\\漢\\")},
      {"slash is not a separator", "A:/", "A:/\\"},
      {"colon gets one", "B:", "B:\\"},
      {"a blank", " ", " \\"},
  });
}

TEST(FindTest, SearchRule) {
  struct Case {
    std::string text;
    std::string pattern;
    // The position counts bytes from 1, which leaves 0 free to mean that the pattern does not
    // occur.
    std::int16_t want;
  };
  // In "MEMO.TXT /BAT" the name takes bytes 1 to 8 and the blank byte 9, so the slash is found at
  // 10. The kanji 表 is 95 5C: it pushes "/H" to 3, and its second byte matches a backslash at 2.
  const std::vector<Case> cases = {
      {"", "/BAT", 0},
      {"/BAT", "/BAT", 1},
      {"MEMO.TXT /BAT", "/BAT", 10},
      {"MEMO.TXT /bat", "/BAT", 0},  // case matters
      {"A/BAT/BAT", "/BAT", 2},      // the first occurrence
      {"MEMO.TXT /BATCH", "/BAT", 10},  // whatever follows
      {"/BA", "/BAT", 0},            // pattern longer than the text
      {"X/H/?", "/?", 4},
      {Cp(u8"表/H"), "/H", 3},
      {Cp(u8"表"), "\\", 2},         // bytes, not characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.text, c.pattern), c.want)
        << "[" << Readable(c.text) << "] in search of [" << c.pattern << "]";
  }
}

TEST(JoinTest, JoinsUpToTheTextLimit) {
  EXPECT_EQ(Join("ECHO ", "X"), "ECHO X");
  EXPECT_EQ(Join("A", "", "BC"), "ABC");
  // Exactly 32767 bytes are still allowed: 32000 + 767 here and 32760 + 3 + 4 in the next check.
  EXPECT_EQ(Join(std::string(32000, 'x'), std::string(767, 'y')).size(),
            32767u);
  EXPECT_EQ(Join(std::string(32760, 'x'), "abc", "defg").size(), 32767u);
  EXPECT_EQ(Join(std::string(32767, 'x'), "", "").size(), 32767u);
}

TEST(JoinTest, RaisesIllegalFunctionCallPastTheLimit) {
  // Each row adds up to 32768, one byte past the limit. No single part is over it, so the sum has
  // to be checked; in 32760, 4, 4 the first two parts still fit and only the third goes past.
  const std::vector<std::vector<std::size_t>> cases = {
      {32767, 1}, {1, 32767}, {16384, 16384}, {32760, 4, 4}, {1, 1, 32766}};
  for (const auto& sizes : cases) {
    std::string a(sizes[0], 'a');
    std::string b(sizes[1], 'b');
    // A row with two sizes leaves this part empty, so the sum in the failure message still holds,
    // while the call below really passes two arguments.
    std::string c(sizes.size() > 2 ? sizes[2] : 0, 'c');
    try {
      if (sizes.size() > 2) {
        Join(a, b, c);
      } else {
        Join(a, b);
      }
      // Reached only when Join returned without an error. An exception of another type is not
      // caught below and fails the test through the framework.
      ADD_FAILURE() << "no error for " << a.size() + b.size() + c.size()
                    << " bytes";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
}

}  // namespace
}  // namespace zukira
