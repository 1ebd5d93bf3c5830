#include "platform/charset.h"
#include "platform/shift_jis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::platform {
namespace {

// The UTF-8 bytes of a UTF-8 literal.
std::string U(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A row is tested in both directions, so each member must convert to exactly the other. A
// character with two CP932 codes fits only with the code that Utf8ToCp932 picks.
struct Pair {
  std::string utf8;
  std::string cp932;
};

// A half-width kana takes one byte in CP932 and a full-width character two. 表 and ソ end in 0x5C,
// the ASCII backslash, which must not be taken for a character of its own.
const std::vector<Pair>& KnownPairs() {
  static const std::vector<Pair> pairs = {
      {"", ""},
      {"MEMO.TXT /BAT", "MEMO.TXT /BAT"},
      {U(u8"ﾌｧｲﾙ"), "\xCC\xA7\xB2\xD9"},
      {U(u8"エラー"), "\x83\x47\x83\x89\x81\x5B"},
      {U(u8"表ソ"), "\x95\x5C\x83\x5C"},
      {U(u8"　ａ"), "\x81\x40\x82\x81"},
      {U(u8"①"), "\x87\x40"},
  };
  return pairs;
}

TEST(CharsetTest, StrictConversionsAgreeWithKnownCp932Bytes) {
  for (const Pair& p : KnownPairs()) {
    EXPECT_EQ(Utf8ToCp932(p.utf8), p.cp932) << p.utf8;
    EXPECT_EQ(Cp932ToUtf8(p.cp932), p.utf8) << p.utf8;
  }
}

// Characters that CP932 takes one way only, to the bytes of another: the
// same bytes on every host (glibc's), read back as that other character.
TEST(CharsetTest, OneWayCharactersGiveTheBytesOfAnother) {
  const std::pair<std::string, std::string> cases[] = {
      {U(u8"X¥MEMO.TXT"), "X\\MEMO.TXT"},
      {U(u8"‾"), "~"},
      {U(u8"¢£¬"), "\x81\x91\x81\x92\x81\xCA"},
      {U(u8"—‖−〜"), "\x81\x5C\x81\x61\x81\x7C\x81\x60"},
  };
  for (const auto& [utf8, cp932] : cases) EXPECT_EQ(Utf8ToCp932(utf8), cp932) << utf8;
  EXPECT_EQ(Cp932ToUtf8("X\\MEMO.TXT"), "X\\MEMO.TXT");
  EXPECT_EQ(Cp932ToUtf8("\x81\x5C\x81\x60"), U(u8"―～"));
}

TEST(CharsetTest, StrictConversionsGiveNothingForInvalidInput) {
  for (const std::string& utf8 :
       {std::string("\xFF"), std::string("a\xE8\xA1"), std::string("\xC0\xAF"),
        U(u8"x😀"), U(u8"€"), U(u8"a\U000E0041b"), U(u8"\U000E007F")}) {
    EXPECT_EQ(Utf8ToCp932(utf8), std::nullopt) << utf8;
  }
  for (const std::string& cp932 :
       {std::string("\x81"), std::string("ab\x95"), std::string("\x81\x7F"),
        std::string("\x80"), std::string("\xA0"), std::string("\xFF")}) {
    EXPECT_EQ(Cp932ToUtf8(cp932), std::nullopt) << cp932.size() << " bytes";
  }
}

// The directory walk converts an entry beyond ASCII only for a name that
// holds ~ or a byte above 0x7F: it relies on this. (A second byte may be
// below 0x80, but a lead byte never is.)
TEST(CharsetTest, OnlyYenAndOverlineBecomeAsciiBytes) {
  std::vector<char32_t> to_ascii;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string utf8;
    if (c < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    auto cp932 = Utf8ToCp932(utf8);
    if (cp932 && IsAscii(*cp932)) to_ascii.push_back(c);
  }
  for (char32_t c : to_ascii) EXPECT_TRUE(c == 0xA5 || c == 0x203E) << std::hex << "U+" << +c;
}

// These conversions return a plain string, so a failure shows only as unchanged output. It is all
// or nothing: in 表😀 the first character could be converted, but the mixed result would be in
// neither encoding.
TEST(HostCharsetTest, Utf8HostConvertsWhatItCanAndKeepsTheRest) {
  HostCharset host = HostCharset::Utf8();
  EXPECT_FALSE(host.is_shift_jis());
  for (const Pair& p : KnownPairs()) {
    EXPECT_EQ(host.ToCp932(p.utf8), p.cp932);
    EXPECT_EQ(host.FromCp932(p.cp932), p.utf8);
  }
  // Not UTF-8, or no CP932 form: the bytes as they were, whole.
  for (const std::string& kept :
       {std::string("\xFF\xFE"), std::string("\x95\x5C"), U(u8"表😀"),
        std::string("ab\xE8")}) {
    EXPECT_EQ(host.ToCp932(kept), kept);
  }
  // Not CP932: kept.
  for (const std::string& kept :
       {std::string("a\x81"), std::string("\x80\xA0"), std::string("\x81\x7F")}) {
    EXPECT_EQ(host.FromCp932(kept), kept);
  }
}

TEST(HostCharsetTest, ShiftJisHostTakesBytesAsTheyAre) {
  HostCharset host = HostCharset::ShiftJis();
  EXPECT_TRUE(host.is_shift_jis());
  for (const std::string& bytes :
       {std::string("\x83\x47\x83\x89"), U(u8"エラー"), std::string("\xFF")}) {
    EXPECT_EQ(host.ToCp932(bytes), bytes);
    EXPECT_EQ(host.FromCp932(bytes), bytes);
  }
  EXPECT_EQ(host.RenderCharacter("\x95\x5C"), "\x95\x5C");
  EXPECT_EQ(host.RenderCharacter("\xB1"), "\xB1");
}

TEST(RenderCharacterTest, ControlBytesBecomeControlPictures) {
  HostCharset host = HostCharset::Utf8();
  for (int b = 0; b < 0x20; ++b) {
    std::string picture = "\xE2\x90";
    // U+2400 is E2 90 80 in UTF-8, so b is added to the last byte: 0x1B gives E2 90 9B. With b
    // below 0x20 the sum ends at 0x9F, still a continuation byte.
    picture += static_cast<char>(0x80 + b);  // U+2400 + b
    // The count constructor makes a string of one byte even for b = 0, where a C string would be
    // empty.
    EXPECT_EQ(host.RenderCharacter(std::string(1, static_cast<char>(b))),
              picture)
        << "byte " << b;
  }
  EXPECT_EQ(host.RenderCharacter("\x7F"), "\xE2\x90\xA1");  // U+2421
}

TEST(RenderCharacterTest, Cp932CharactersAreConverted) {
  HostCharset host = HostCharset::Utf8();
  EXPECT_EQ(host.RenderCharacter("A"), "A");
  EXPECT_EQ(host.RenderCharacter(" "), " ");
  EXPECT_EQ(host.RenderCharacter("\x7E"), "~");
  EXPECT_EQ(host.RenderCharacter("\xB1"), U(u8"ｱ"));
  EXPECT_EQ(host.RenderCharacter("\x95\x5C"), U(u8"表"));
  EXPECT_EQ(host.RenderCharacter("\x81\x40"), U(u8"　"));
}

TEST(RenderCharacterTest, InvalidBytesBecomeOneReplacementPerColumn) {
  HostCharset host = HostCharset::Utf8();
  EXPECT_EQ(host.RenderCharacter("\x80"), kReplacement);
  EXPECT_EQ(host.RenderCharacter("\xA0"), kReplacement);
  EXPECT_EQ(host.RenderCharacter("\xFF"), kReplacement);
  // A lead byte put alone.
  EXPECT_EQ(host.RenderCharacter("\x88"), kReplacement);
  // A pair that is no CP932 character takes its two columns.
  EXPECT_EQ(host.RenderCharacter("\x81\x7F"), kReplacement + kReplacement);
  EXPECT_EQ(host.RenderCharacter("\x85\x40"), kReplacement + kReplacement);
}

// What a report or the built-in interpreter writes reaches a terminal as
// text only: line ends and TAB move the cursor, nothing else can.
TEST(RenderTextTest, OnlyLineEndsAndTabReachTheTerminalAsControls) {
  const HostCharset host = HostCharset::Utf8();
  const std::string esc = U(u8"\u241b");
  // cp932 is a std::string so that a NUL can stand inside the input. The lead byte rows show when
  // a pair is formed: CR, ESC and > lie below 0x40 and are not swallowed as second bytes, while
  // 0x85 0x40 is taken as a pair and costs two replacements.
  const struct {
    const char* name;
    std::string cp932;
    std::string shown;
  } cases[] = {
      {"a report line", "\r\n\r\nSTOP\r\n", "\r\n\r\nSTOP\r\n"},
      {"Japanese text", "\x89\xBD\x82\xA9", U(u8"何か")},
      {"an OSC title and a screen clear",
       "\x1b]0;OWNED\x07\x1b[2Jmemo\x81", esc + "]0;OWNED" + U(u8"\u2407") + esc +
                                             "[2Jmemo" + kReplacement},
      {"DEL and NUL", std::string("a\x7f\0b", 4), U(u8"a\u2421\u2400b")},
      {"CR or LF alone is a line end", "a\nb\rc", "a\r\nb\r\nc"},
      {"TAB stays", "a\tb", "a\tb"},
      {"a lead byte before a line end keeps it", "MEMO\x81\r\n",
       "MEMO" + kReplacement + "\r\n"},
      {"a lead byte before an escape keeps it visible", "\x9F\x1b[2J",
       kReplacement + esc + "[2J"},
      {"a lead byte before > keeps it", "\xE0>", kReplacement + ">"},
      {"a pair that is no character", "\x85\x40", kReplacement + kReplacement},
      {"a lead byte at the end", "\xFC", kReplacement},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.RenderText(c.cp932), c.shown) << c.name;
  }
  // A Shift-JIS terminal: control bytes become a half-width dot.
  EXPECT_EQ(HostCharset::ShiftJis().RenderText("\x1b[2J\x95\x5C\r\n"),
            "\xA5[2J\x95\x5C\r\n");
  // For a terminal that makes CR LF of a LF, every line end is a LF alone.
  EXPECT_EQ(host.RenderText("a\r\nb\nc\rd\x1b\r\n", "\n"), "a\nb\nc\nd" + esc + "\n");
}

// Other Japanese encodings must be refused, as their bytes would otherwise be passed through as if
// they were Shift-JIS.
TEST(HostCharsetTest, ShiftJisCharsetNames) {
  for (const char* name : {"SHIFT_JIS", "Shift_JIS", "shift-jis", "SJIS",
                           "sjis", "CP932", "cp932", "WINDOWS-31J",
                           "Windows-31J"}) {
    EXPECT_TRUE(HostCharset::IsShiftJisName(name)) << name;
  }
  for (const char* name : {"UTF-8", "utf8", "EUC-JP", "ISO-2022-JP",
                           "ANSI_X3.4-1968", "ISO-8859-1", ""}) {
    EXPECT_FALSE(HostCharset::IsShiftJisName(name)) << name;
  }
}

// The charset that a locale's name gives, which says UTF-8 without the
// locale being loaded.
TEST(HostCharsetTest, CodesetOfALocaleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP.UTF-8", "UTF-8"}, {"C.utf8", "utf8"}, {"ja_JP.SJIS", "SJIS"},
      {"de_DE.UTF-8@euro", "UTF-8"}, {"ja_JP", ""}, {"C", ""}, {"", ""}, {"x.", ""}};
  for (const auto& [locale, codeset] : cases) {
    EXPECT_EQ(HostCharset::CodesetOfLocale(locale), codeset) << locale;
  }
  for (const char* name : {"UTF-8", "utf8", "Utf_8"}) {
    EXPECT_TRUE(HostCharset::IsUtf8Name(name)) << name;
  }
  for (const char* name : {"", "UTF-16", "ISO-8859-1", "SJIS", "UTF-88"}) {
    EXPECT_FALSE(HostCharset::IsUtf8Name(name)) << name;
  }
}

}  // namespace
}  // namespace zukira::platform
