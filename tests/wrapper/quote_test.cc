// The shell words the wrapper shows for names: each stands for its bytes and
// prints as text.
#include "wrapper/quote.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;
using test::Hex;
using test::Utf8;

TEST(WrapperQuoting, ShellWordsStandForTheBytesAndArePrintable) {
  const HostCharset utf8 = HostCharset::Utf8();
  const HostCharset sjis = HostCharset::ShiftJis();
  struct Case {
    const char* label;
    HostCharset charset;
    std::string bytes;
    std::string word;
  };
  const std::vector<Case> cases = {
      {"plain", utf8, "docs/memo-1.txt", "docs/memo-1.txt"},
      {"leading dash", utf8, "./-dash.txt", "./-dash.txt"},
      {"empty", utf8, "", "''"},
      {"blank", utf8, "my memo.txt", "'my memo.txt'"},
      {"quote", utf8, "it's", "'it'\\''s'"},
      {"shell syntax", utf8, "a;b$(c)`d`|e>f", "'a;b$(c)`d`|e>f'"},
      {"Japanese", utf8, Utf8(u8"メモ.txt"), Utf8(u8"'メモ.txt'")},
      {"ESC", utf8, "\x1b[2Jx", "\"$(printf '\\033[2Jx')\""},
      {"OSC and BEL", utf8, "\x1b]0;t\x07", "\"$(printf '\\033]0;t\\007')\""},
      {"C1 CSI", utf8, "a\xc2\x9b" "2J", "\"$(printf 'a\\302\\2332J')\""},
      {"invalid UTF-8", utf8, "m\xff'%\\", "\"$(printf 'm\\377'\\''%%\\\\')\""},
      {"LF", utf8, "a\nb", "\"$(printf 'a\\012b')\""},
      {"Shift-JIS text", sjis, "\x83\x81\x83\x82", "'\x83\x81\x83\x82'"},
      {"Shift-JIS 0x5C second byte", sjis, "\x83\x5c\x1b", "\"$(printf '\\203\\134\\033')\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShellWord(c.bytes, c.charset), c.word);
    EXPECT_TRUE(IsPrintable(c.word, c.charset));
#ifndef _WIN32
    // sh reads the word back into exactly the bytes (where there is an sh:
    // the shell words are the Unix wrapper's).
    std::string line = "printf %s " + c.word;
    FILE* shell = popen(line.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string got;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) got.append(buffer, n);
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(Hex(got), Hex(c.bytes));
#endif
  }
}

}  // namespace
}  // namespace zukira::wrapper
