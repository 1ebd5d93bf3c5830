// The names and the shell words that the wrapper shows for them, shared by
// the words' own tests and by their reading back through sh on a Unix host.
#pragma once

#include <string>
#include <vector>

#include "platform/charset.h"
#include "support/texts.h"

namespace zukira::wrapper::test_cases {

struct QuoteCase {
  const char* label;
  platform::HostCharset charset;
  std::string bytes;
  std::string word;
};

inline std::vector<QuoteCase> QuoteCases() {
  using platform::HostCharset;
  using zukira::test::Utf8;
  const HostCharset utf8 = HostCharset::Utf8();
  const HostCharset sjis = HostCharset::ShiftJis();
  return {
      {"plain", utf8, "docs/memo-1.txt", "docs/memo-1.txt"},
      {"leading dash", utf8, "./-dash.txt", "./-dash.txt"},
      {"empty", utf8, "", "''"},
      {"blank", utf8, "my memo.txt", "'my memo.txt'"},
      {"quote", utf8, "it's", "'it'\\''s'"},
      {"shell syntax", utf8, "a;b$(c)`d`|e>f", "'a;b$(c)`d`|e>f'"},
      // A word that begins with ~ is a home directory to the shell.
      {"tilde", utf8, "~root", "'~root'"},
      {"Japanese", utf8, Utf8(u8"メモ.txt"), Utf8(u8"'メモ.txt'")},
      {"ESC", utf8, "\x1b[2Jx", "\"$(printf '\\033[2Jx')\""},
      {"OSC and BEL", utf8, "\x1b]0;t\x07", "\"$(printf '\\033]0;t\\007')\""},
      {"C1 CSI", utf8, "a\xc2\x9b" "2J", "\"$(printf 'a\\302\\2332J')\""},
      {"invalid UTF-8", utf8, "m\xff'%\\", "\"$(printf 'm\\377'\\''%%\\\\')\""},
      {"LF", utf8, "a\nb", "\"$(printf 'a\\012b')\""},
      // The line separator, which a terminal may show as a line end.
      {"U+2028", utf8, "a\xe2\x80\xa8" "b", "\"$(printf 'a\\342\\200\\250b')\""},
      {"Shift-JIS text", sjis, "\x83\x81\x83\x82", "'\x83\x81\x83\x82'"},
      // The last second byte: 0x81 0xFC is a circle.
      {"Shift-JIS second byte 0xFC", sjis, "\x81\xfc", "'\x81\xfc'"},
      {"Shift-JIS 0x5C second byte", sjis, "\x83\x5c\x1b", "\"$(printf '\\203\\134\\033')\""},
  };
}

}  // namespace zukira::wrapper::test_cases
