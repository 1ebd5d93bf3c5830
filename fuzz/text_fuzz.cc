// Properties of the text helpers and the CP932 conversions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/text.h"
#include "fuzz/fuzz_support.h"
#include "platform/charset.h"

namespace {

using zukira::fuzz::Check;

bool IsTrailByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Positions where a cut splits no valid double-byte character, counting
// characters from the start of the text. (A 0x20 after a lead byte is no
// character's second byte: a trailing 0x20 is trimmed as a byte.)
std::string Boundaries(const std::string& text) {
  std::string marks(text.size() + 1, '1');
  std::size_t i = 0;
  while (i < text.size()) {
    if (zukira::IsLeadByte(text[i]) && i + 1 < text.size()) {
      if (IsTrailByte(text[i + 1])) marks[i + 1] = '0';
      i += 2;
    } else {
      ++i;
    }
  }
  return marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  std::string normal = zukira::Normalize(text);
  Check(zukira::Normalize(normal) == normal);
  Check(normal.size() <= text.size());
  // The result is a piece of the text cut at character boundaries.
  std::string upper = zukira::Normalize(std::string("x") + text + "x");
  Check(upper.size() == text.size() + 2);
  if (!normal.empty()) {
    std::string marks = Boundaries(text);
    std::size_t start = upper.find(normal, 1);
    bool found = false;
    for (; start != std::string::npos && start + normal.size() <= upper.size() - 1;
         start = upper.find(normal, start + 1)) {
      if (marks[start - 1] == '1' && marks[start - 1 + normal.size()] == '1') {
        found = true;
        break;
      }
    }
    Check(found);
  }

  std::string with = zukira::AddSeparator(text);
  Check(with.size() <= text.size() + 1);
  Check(with.compare(0, text.size(), text) == 0);
  Check(text.empty() || with.back() == '\\');

  // CP932 to UTF-8 and back gives the same characters. CP932 has a few
  // characters with two codes (the NEC and IBM extensions), so the bytes of
  // such a character may come back as its other code, never as another
  // character; a text in the codes that conversion gives comes back byte for
  // byte.
  if (auto utf8 = zukira::platform::Cp932ToUtf8(text)) {
    auto back = zukira::platform::Utf8ToCp932(*utf8);
    Check(back.has_value());
    Check(zukira::platform::Cp932ToUtf8(*back) == utf8);
    Check(zukira::platform::Utf8ToCp932(*zukira::platform::Cp932ToUtf8(*back)) == back);
  }
  return 0;
}
