// The conversion of the program's output: CP932 with CR LF to the host's
// text, control bytes as pictures.
#include "wrapper/text/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;
using test::Cp;
using test::Hex;
using test::Utf8;

TEST(WrapperOutput, Cp932WithCrLfBecomesUtf8WithLf) {
  struct Case {
    const char* label;
    std::vector<std::string> chunks;
    std::string want;
  };
  const std::string memo = Cp(u8"実行します>cat MEMO.TXT ");
  const std::vector<Case> cases = {
      {"lines", {Cp(u8"[発見/MEMO]\r\n") + memo + "\r\n"},
       Utf8(u8"[発見/MEMO]\n実行します>cat MEMO.TXT \n")},
      // A character and a line end split between two reads.
      {"split", {memo.substr(0, 1), memo.substr(1) + "\r", "\n"},
       Utf8(u8"実行します>cat MEMO.TXT \n")},
      {"no final line end", {"HIT ANY"}, "HIT ANY"},
      {"a CR alone stays", {"a\rb\r\n"}, "a\rb\n"},
      {"invalid CP932", {"a\x81\r\n\xff\r\n"}, "a\xEF\xBF\xBD\n\xEF\xBF\xBD\n"},
      // What a name or a configuration holds reaches a pipe as text for a
      // person: no escape sequence, no bell.
      {"ESC, OSC and BEL as pictures", {"a\x1b]0;PWNED\x07\tb\x7f\r\n"},
       Utf8(u8"a\u241b]0;PWNED\u2407\tb\u2421\n")},
      {"a lead byte before ESC", {"\x81\x1b[2J\r\n"}, Utf8(u8"\ufffd\u241b[2J\n")},
      {"DEL alone", {"a\x7f\r\n"}, Utf8(u8"a\u2421\n")},
      // A lead byte before a byte that is no second byte (a blank, a digit)
      // stands alone, and the byte after it is kept.
      {"a lead byte before a blank and a digit", {"\x81 \x81" "1\r\n"},
       Utf8(u8"\ufffd \ufffd" "1\n")},
      {"a control byte in the last line", {Cp(u8"表\x1b")}, Utf8(u8"表\u241b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OutputConverter converter(HostCharset::Utf8());
    std::string got;
    for (const std::string& chunk : c.chunks) got += converter.Feed(chunk);
    got += converter.Finish();
    EXPECT_EQ(got, c.want) << Hex(got);
  }
}

}  // namespace
}  // namespace zukira::wrapper
