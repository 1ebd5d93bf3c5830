// UTF-8, the host's text beside CP932: how long a sequence is, which code
// point it stands for, whether a text is made of whole sequences, and the
// encoding of a code point. Every part of the program and of the wrapper that
// walks UTF-8 asks here; each says how strictly it reads (Strictness), as
// what it reads decides: a key from a terminal, text to be shown, a file that
// an editor wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zukira::platform {

// Whether every byte is below 0x80: the text is the same in CP932 and in
// UTF-8.
constexpr bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The code point in UTF-8 at the end of out (U+0000 to U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

namespace utf8 {

// How much of UTF-8's rules a sequence is held to.
enum class Strictness : std::uint8_t {
  // The first byte's high bits alone: 110xxxxx begins two bytes, 1110xxxx
  // three, 1111xxxx four. What a wait for one key takes off the terminal.
  kLeadBits,
  // A first byte C2-DF, E0-EF or F0-F4 and as many continuation bytes as it
  // announces: what a terminal sends as one key, what an editor keeps as one
  // character. The three- and four-byte overlong forms, the surrogates and
  // the code points past U+10FFFF that this shape allows pass.
  kShape,
  // The shape, and the shortest form of a Unicode scalar value: no overlong
  // form, no surrogate (U+D800-U+DFFF), nothing past U+10FFFF.
  kStrict,
};

// 10xxxxxx: a byte inside a sequence, never its first.
constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
constexpr bool IsContinuation(char b) {
  return IsContinuation(static_cast<unsigned char>(b));
}

// The bytes of the sequence that b begins: 1 for ASCII, 2 to 4 for a first
// byte, 0 for a byte that begins none (a continuation byte; under kShape and
// kStrict also C0, C1 and F5-FF, which begin no shortest form).
constexpr std::size_t SequenceLength(unsigned char b,
                                     Strictness strictness = Strictness::kShape) {
  if (b < 0x80) return 1;
  if (IsContinuation(b)) return 0;
  if (strictness == Strictness::kLeadBits) return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// One sequence: its bytes and its code point; length 0 for none.
struct Sequence {
  std::size_t length = 0;
  char32_t code = 0;

  bool operator==(const Sequence&) const = default;
};

// The sequence that text begins with, as strictly as asked; length 0 when
// the text is empty, begins with a byte that begins none, or is cut short
// (a continuation byte missing, or the text ending before the sequence
// does).
constexpr Sequence Decode(std::string_view text, Strictness strictness) {
  if (text.empty()) return {};
  const auto first = static_cast<unsigned char>(text[0]);
  const std::size_t length = SequenceLength(first, strictness);
  if (length == 0 || text.size() < length) return {};
  if (length == 1) return {1, first};
  char32_t code = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(next)) return {};
    code = (code << 6) | (next & 0x3F);
  }
  if (strictness == Strictness::kStrict) {
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return {};
    }
  }
  return {length, code};
}

// Whether the text is whole sequences from its first byte to its last.
constexpr bool IsValid(std::string_view text, Strictness strictness) {
  while (!text.empty()) {
    const std::size_t length = Decode(text, strictness).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace utf8
}  // namespace zukira::platform
