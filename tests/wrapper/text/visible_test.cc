// Texts from files, names and settings in the wrapper's messages: every
// control character and every byte that is not text becomes something the
// terminal only shows.
#include "wrapper/text/visible.h"

#include <gtest/gtest.h>

#include <string>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;
using test::Cp;
using test::Hex;
using test::Utf8;

const std::string kFffd = "\xEF\xBF\xBD";

struct Case {
  std::string in;
  std::string want;
};

TEST(VisibleTest, HostTextInAUtf8Locale) {
  const Case cases[] = {
      {"memo.txt", "memo.txt"},
      {Utf8(u8"メモ帳 é 😀"), Utf8(u8"メモ帳 é 😀")},
      // C0 controls and DEL as their pictures.
      {"a\tb\nc\rd", Utf8(u8"a␉b␊c␍d")},
      {"\x1b[2J", Utf8(u8"␛[2J")},
      {std::string("\0\x7f", 2), Utf8(u8"␀␡")},
      // C1 controls (CSI, NEL) as the replacement character.
      {"\xC2\x9B" "2J", kFffd + "2J"},
      {"x\xC2\x85y", "x" + kFffd + "y"},
      // The last C1 control, and the first character after them.
      {"\xC2\x9F" "a\xC2\xA0", kFffd + "a\xC2\xA0"},
      // Bytes that are not UTF-8: one replacement character each.
      {"\xFF", kFffd},
      {"a\x80z", "a" + kFffd + "z"},
      {"\xC0\x80", kFffd + kFffd},                    // overlong
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},        // overlong
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},        // a surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // past U+10FFFF
      {"\xE3\x81", kFffd + kFffd},                    // cut short
      {"\xE3\x1b" "x", kFffd + Utf8(u8"␛") + "x"},     // a control inside
      // A CP932 name in a UTF-8 locale.
      {Cp(u8"メモ"), kFffd + kFffd + kFffd + kFffd},
  };
  const HostCharset utf8 = HostCharset::Utf8();
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleHostText(c.in, utf8), c.want) << Hex(c.in);
  }
}

TEST(VisibleTest, HostTextInAShiftJisLocaleIsCp932) {
  const Case cases[] = {
      {"memo.txt", "memo.txt"},
      {Cp(u8"メモ帳.TXT"), Cp(u8"メモ帳.TXT")},
      {Cp(u8"ソ\\"), Cp(u8"ソ\\")},
      {"a\x1b[2J\x7f", "a\xA5[2J\xA5"},
      {"a\r\n", "a\xA5\xA5"},
  };
  const HostCharset sjis = HostCharset::ShiftJis();
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleHostText(c.in, sjis), c.want) << Hex(c.in);
    EXPECT_EQ(VisibleCp932(c.in, sjis), c.want) << Hex(c.in);
  }
}

TEST(VisibleTest, Cp932TextInAUtf8Locale) {
  const Case cases[] = {
      {"cat -n", "cat -n"},
      {Cp(u8"メモ帳,ｶﾅ"), Utf8(u8"メモ帳,ｶﾅ")},
      // ソ's second byte is 0x5C, and no separator.
      {Cp(u8"ソ\\"), Utf8(u8"ソ\\")},
      {"a\tb\x1b", Utf8(u8"a␉b␛")},
      // A lead byte takes the byte after it, even a control, and the pair
      // that is no character is shown as two replacement characters.
      {"\x83\x1b[2J", kFffd + kFffd + "[2J"},
      {"\x83\r", kFffd + kFffd},
      {"x\x83", "x" + kFffd},
  };
  const HostCharset utf8 = HostCharset::Utf8();
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleCp932(c.in, utf8), c.want) << Hex(c.in);
  }
}

}  // namespace
}  // namespace zukira::wrapper
