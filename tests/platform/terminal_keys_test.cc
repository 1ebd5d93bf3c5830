/*
 * Feeds raw terminal bytes to a TerminalKeyDecoder and checks the key strokes that come back, then
 * checks how TakeCursorAnswer picks a cursor report out of typed keys. The decoder carries an
 * unfinished character from one Decode call to the next, so the order of calls on one decoder
 * matters and Reset drops what is held. Both UTF-8 and Shift-JIS input are expected to come out as
 * CP932 bytes where the character has such a form.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::platform {
namespace {

// A u8 literal has char8_t elements, which std::string does not take, so the same bytes are viewed
// as char.
std::string U(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

KeyStroke Plain(std::string bytes) { return {KeyRole::kPlain, std::move(bytes)}; }
// The bytes stay empty, so comparing with such a stroke also checks that the control key hands on
// no character.
KeyStroke Role(KeyRole role) { return {role, {}}; }

using Strokes = std::vector<KeyStroke>;

// Bytes are written in decimal after the role's number, so a failed comparison shows 0x95 0x5C as
// "149 92" and puts no control bytes on the screen.
std::string Describe(const Strokes& strokes) {
  std::string out;
  for (const KeyStroke& s : strokes) {
    out.append("[").append(std::to_string(static_cast<int>(s.role))).append(":");
    for (unsigned char b : s.bytes) out.append(" ").append(std::to_string(b));
    out += "]";
  }
  return out;
}

TEST(TerminalKeyDecoderTest, ControlKeysGetTheirRoles) {
  struct Case {
    std::string bytes;
    KeyStroke want;
  };
  for (const Case& c : std::vector<Case>{
           {"\x03", Role(KeyRole::kCtrlC)},
           {"\x1C", Role(KeyRole::kStop)},
           {"\x13", Role(KeyRole::kCtrlS)},
           {"\x10", {KeyRole::kCtrlCopy, "\x10"}},  // also kept as a key
           {"\r", Plain("\r")},
           {"\x08", Plain("\x08")},
           {"\x7F", Plain("\x7F")},
       }) {
    // These bytes are all below 0x80 and mean the same in both charsets.
    for (HostCharset charset : {HostCharset::Utf8(), HostCharset::ShiftJis()}) {
      TerminalKeyDecoder decoder(charset);
      Strokes got = decoder.Decode(c.bytes);
      EXPECT_EQ(got, Strokes{c.want}) << Describe(got);
    }
  }
}

TEST(TerminalKeyDecoderTest, EveryKeyOfOneReadInOrder) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  // The literal is split where a letter follows a hex escape: "\x03b" would be read as the one
  // byte 0x3B.
  Strokes got = decoder.Decode("a\x03" "b\x13\x10\x1C" "c");
  EXPECT_EQ(got, (Strokes{Plain("a"), Role(KeyRole::kCtrlC), Plain("b"),
                          Role(KeyRole::kCtrlS),
                          {KeyRole::kCtrlCopy, "\x10"}, Role(KeyRole::kStop),
                          Plain("c")}))
      << Describe(got);
}

TEST(TerminalKeyDecoderTest, Utf8CharacterIsOneKeyInCp932) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  // The last character has no CP932 form, so its two UTF-8 bytes stay together as one key.
  Strokes got = decoder.Decode(U(u8"表ｱ　é"));
  EXPECT_EQ(got, (Strokes{Plain("\x95\x5C"), Plain("\xB1"), Plain("\x81\x40"),
                          Plain(U(u8"é"))}))
      << Describe(got);
}

TEST(TerminalKeyDecoderTest, CharacterWithoutACp932FormIsKeptAsItsBytes) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  Strokes got = decoder.Decode(U(u8"😀x"));
  EXPECT_EQ(got, (Strokes{Plain(U(u8"😀")), Plain("x")})) << Describe(got);
}

TEST(TerminalKeyDecoderTest, CharacterSplitAcrossReadsWaitsForItsRest) {
  const std::string table = U(u8"表");  // E8 A1 A8
  {
    TerminalKeyDecoder decoder(HostCharset::Utf8());
    // The finished "a" comes out at once; only the first byte of the character is held back.
    EXPECT_EQ(decoder.Decode(std::string{'a', table[0]}), Strokes{Plain("a")});
    EXPECT_EQ(decoder.Decode(table.substr(1, 1)), Strokes{});
    EXPECT_EQ(decoder.Decode(table.substr(2) + "b"),
              (Strokes{Plain("\x95\x5C"), Plain("b")}));
  }
  {
    TerminalKeyDecoder decoder(HostCharset::Utf8());
    EXPECT_EQ(decoder.Decode(table.substr(0, 2)), Strokes{});
    // Without this the two held bytes would still be pending when "z" arrives.
    decoder.Reset();
    EXPECT_EQ(decoder.Decode("z"), Strokes{Plain("z")});
  }
  {
    TerminalKeyDecoder decoder(HostCharset::ShiftJis());
    EXPECT_EQ(decoder.Decode("\x95"), Strokes{});
    // 0x5C alone would be a backslash; after the held lead byte it is the second half of one
    // character.
    EXPECT_EQ(decoder.Decode("\x5C"), Strokes{Plain("\x95\x5C")});
  }
}

TEST(TerminalKeyDecoderTest, EscapeSequenceIsOneKey) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  EXPECT_EQ(decoder.Decode("\x1b[A"), Strokes{Plain("\x1b[A")});
  EXPECT_EQ(decoder.Decode("\x1b[15~\x1bOP"),
            (Strokes{Plain("\x1b[15~"), Plain("\x1bOP")}));
  // A lone ESC is given out at once, not held like a split character, so the next call starts
  // afresh.
  EXPECT_EQ(decoder.Decode("\x1b"), Strokes{Plain("\x1b")});
  // A control key that arrives behind ESC keeps its role.
  EXPECT_EQ(decoder.Decode("\x1b\x03"),
            (Strokes{Plain("\x1b"), Role(KeyRole::kCtrlC)}));
}

TEST(TerminalKeyDecoderTest, InvalidByteIsAKeyOfItsOwn) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  struct Case {
    std::string bytes;
    Strokes want;
  };
  // One decoder serves all cases, so each must leave nothing pending. When a sequence breaks off,
  // its bytes become single keys and the byte that broke it is decoded anew: E8 A1 "b" gives three
  // keys, and E8 03 still gives the CTRL+C role.
  for (const Case& c : std::vector<Case>{
           {"\xFF", {Plain("\xFF")}},
           {"\x80", {Plain("\x80")}},
           {"\xC0\xAF", {Plain("\xC0"), Plain("\xAF")}},
           {"\xE8" "a", {Plain("\xE8"), Plain("a")}},
           {"\xE8\xA1" "b", {Plain("\xE8"), Plain("\xA1"), Plain("b")}},
           {"\xE8\x03", {Plain("\xE8"), Role(KeyRole::kCtrlC)}},
       }) {
    Strokes got = decoder.Decode(c.bytes);
    EXPECT_EQ(got, c.want) << Describe(got);
  }
}

// The answer to the cursor query is found behind keys typed before it; what
// is not the answer stays, in order, for the key reader.
TEST(TakeCursorAnswerTest, FindsTheAnswerAmongTypedKeys) {
  const struct {
    const char* name;
    std::string bytes;
    int row;
    int column;
    std::string keys;
  } cases[] = {
      {"the answer alone", "\x1b[12;5R", 12, 5, ""},
      {"an arrow key before it", "\x1b[A\x1b[3;40R", 3, 40, "\x1b[A"},
      {"keys on both sides", "a\x1b[A\x1b[Ob\x1b[24;80Rc\x1b[B", 24, 80,
       "a\x1b[A\x1b[Ob" "c\x1b[B"},
      {"a function key with a number", "\x1b[15~\x1b[1;1R", 1, 1, "\x1b[15~"},
      {"a CSI key with two numbers but no R", "\x1b[1;5A\x1b[2;9R", 2, 9, "\x1b[1;5A"},
      {"an ESC [ with nothing after it first", "\x1b[\x1b[7;3R", 7, 3, "\x1b["},
      {"two answers: the first one", "\x1b[1;2R\x1b[3;4R", 1, 2, "\x1b[3;4R"},
  };
  for (const auto& c : cases) {
    // The keys are the input with the first answer cut out: ESC [ A ESC [ 3 ; 40 R gives row 3,
    // column 40 and leaves ESC [ A.
    auto answer = TakeCursorAnswer(c.bytes);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->row, c.row) << c.name;
    EXPECT_EQ(answer->column, c.column) << c.name;
    EXPECT_EQ(answer->keys, c.keys) << c.name;
  }
}

TEST(TakeCursorAnswerTest, NothingUntilTheAnswerIsWhole) {
  // Besides answers cut short, these include a missing row, a missing column, a letter among the
  // digits and a report without its ESC [.
  for (std::string bytes : {"", "\x1b[A", "\x1b[", "\x1b[12", "\x1b[12;", "\x1b[12;5",
                            "\x1b[;5R", "\x1b[12;R", "\x1b[1x;5R", "x12;5R"}) {
    EXPECT_FALSE(TakeCursorAnswer(bytes).has_value()) << bytes.substr(1);
  }
}

}  // namespace
}  // namespace zukira::platform
