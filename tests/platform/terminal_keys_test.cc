/*
 * Feeds raw terminal bytes to the key decoder and to the two cursor-answer functions, and compares
 * what comes out. The decoder turns each read into strokes that hold a role, the bytes the program
 * reads and the bytes as typed. It keeps an unfinished character from one Decode to the next, so
 * the order of calls on one decoder matters, and Reset drops what is held. TakeCursorAnswer cuts a
 * whole answer out of the bytes and returns the rest as keys, while CursorAnswerBeginsAt finds an
 * unfinished one at their end.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zukira::platform {
namespace {

// A u8 literal is made of char8_t, which std::string does not take, so the bytes are copied over
// through a cast, unchanged.
std::string U(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A key as the program reads it (CP932) and as it was typed (the same
// bytes, unless given).
KeyStroke Plain(std::string bytes, std::optional<std::string> typed = std::nullopt) {
  // This copy has to be made before the return moves bytes away.
  std::string as_typed = typed.value_or(bytes);
  return {KeyRole::kPlain, std::move(bytes), std::move(as_typed)};
}
// The program's bytes stay empty: such a stroke acts by its role alone, and only the typed side
// keeps the control byte.
KeyStroke Role(KeyRole role, char typed) { return {role, {}, std::string(1, typed)}; }
const KeyStroke kCtrlC = Role(KeyRole::kCtrlC, '\x03');
const KeyStroke kStop = Role(KeyRole::kStop, '\x1C');
const KeyStroke kCtrlS = Role(KeyRole::kCtrlS, '\x13');
// Unlike the three above it also carries a byte for the program, so it is a role and a readable
// key at once.
const KeyStroke kCtrlCopy{KeyRole::kCtrlCopy, "\x10", "\x10"};

using Strokes = std::vector<KeyStroke>;

// Writes the bytes as decimal numbers, so that control bytes and broken UTF-8 can be read in a
// failure message: Plain("a") ends up as its role's number, then ": 97 typed 97", in brackets.
std::string Describe(const Strokes& strokes) {
  std::string out;
  for (const KeyStroke& s : strokes) {
    out.append("[").append(std::to_string(static_cast<int>(s.role))).append(":");
    // Read as unsigned char, 0x95 prints as 149; a signed char would give -107.
    for (unsigned char b : s.bytes) out.append(" ").append(std::to_string(b));
    out += " typed";
    for (unsigned char b : s.typed) out.append(" ").append(std::to_string(b));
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
           {"\x03", kCtrlC},
           {"\x1C", kStop},
           {"\x13", kCtrlS},
           {"\x10", kCtrlCopy},  // also kept as a key
           {"\r", Plain("\r")},
           {"\x08", Plain("\x08")},
           {"\x7F", Plain("\x7F")},
       }) {
    // These bytes are all below 0x80, so both charsets must give the same stroke.
    for (HostCharset charset : {HostCharset::Utf8(), HostCharset::ShiftJis()}) {
      TerminalKeyDecoder decoder(charset);
      Strokes got = decoder.Decode(c.bytes);
      EXPECT_EQ(got, Strokes{c.want}) << Describe(got);
    }
  }
}

TEST(TerminalKeyDecoderTest, EveryKeyOfOneReadInOrder) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  // The literal is split because a hex escape takes in every hex digit behind it: "\x03b" would be
  // one escape, not 0x03 and b.
  Strokes got = decoder.Decode("a\x03" "b\x13\x10\x1C" "c");
  EXPECT_EQ(got, (Strokes{Plain("a"), kCtrlC, Plain("b"), kCtrlS, kCtrlCopy, kStop, Plain("c")}))
      << Describe(got);
}

// The key keeps its UTF-8 bytes too: they go back as typed.
TEST(TerminalKeyDecoderTest, Utf8CharacterIsOneKeyInCp932) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  Strokes got = decoder.Decode(U(u8"表ｱ　é"));
  // The first key's second CP932 byte is 5C, a backslash on its own, so the pair must stay in one
  // key. The last character has no CP932 form here and keeps its UTF-8 bytes on both sides.
  EXPECT_EQ(got, (Strokes{Plain("\x95\x5C", U(u8"表")), Plain("\xB1", U(u8"ｱ")),
                          Plain("\x81\x40", U(u8"　")), Plain(U(u8"é"))}))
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
    // The "a" is handed over at once; only E8, which begins a character, is held back.
    EXPECT_EQ(decoder.Decode(std::string{'a', table[0]}), Strokes{Plain("a")});
    EXPECT_EQ(decoder.Decode(table.substr(1, 1)), Strokes{});
    // A8 completes the character, and its typed bytes are whole again although they came in three
    // reads.
    EXPECT_EQ(decoder.Decode(table.substr(2) + "b"),
              (Strokes{Plain("\x95\x5C", table), Plain("b")}));
  }
  {
    TerminalKeyDecoder decoder(HostCharset::Utf8());
    EXPECT_EQ(decoder.Decode(table.substr(0, 2)), Strokes{});
    // Drops the held E8 A1, so that "z" comes alone with no key for either byte before it.
    decoder.Reset();
    EXPECT_EQ(decoder.Decode("z"), Strokes{Plain("z")});
  }
  {
    TerminalKeyDecoder decoder(HostCharset::ShiftJis());
    // 0x95 is a lead byte in Shift-JIS and waits in the same way; the 5C of the next read is its
    // second byte, not a backslash.
    EXPECT_EQ(decoder.Decode("\x95"), Strokes{});
    EXPECT_EQ(decoder.Decode("\x5C"), Strokes{Plain("\x95\x5C")});
  }
}

TEST(TerminalKeyDecoderTest, EscapeSequenceIsOneKey) {
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  EXPECT_EQ(decoder.Decode("\x1b[A"), Strokes{Plain("\x1b[A")});
  EXPECT_EQ(decoder.Decode("\x1b[15~\x1bOP"),
            (Strokes{Plain("\x1b[15~"), Plain("\x1bOP")}));
  // A lone ESC at the end of a read is a key at once; unlike a split character it is not held for
  // the next read.
  EXPECT_EQ(decoder.Decode("\x1b"), Strokes{Plain("\x1b")});
  // A control key that arrives behind ESC keeps its role.
  EXPECT_EQ(decoder.Decode("\x1b\x03"), (Strokes{Plain("\x1b"), kCtrlC}));
}

TEST(TerminalKeyDecoderTest, InvalidByteIsAKeyOfItsOwn) {
  // One decoder serves all the cases, so each must also leave nothing held that would spill into
  // the next.
  TerminalKeyDecoder decoder(HostCharset::Utf8());
  struct Case {
    std::string bytes;
    Strokes want;
  };
  // When a sequence breaks off, each byte taken so far becomes a key and the byte that broke it is
  // read afresh: E8 A1 b gives three keys, and 0x03 behind E8 is still CTRL+C.
  for (const Case& c : std::vector<Case>{
           {"\xFF", {Plain("\xFF")}},
           {"\x80", {Plain("\x80")}},
           {"\xC0\xAF", {Plain("\xC0"), Plain("\xAF")}},
           {"\xE8" "a", {Plain("\xE8"), Plain("a")}},
           {"\xE8\xA1" "b", {Plain("\xE8"), Plain("\xA1"), Plain("b")}},
           {"\xE8\x03", {Plain("\xE8"), kCtrlC}},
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
  // The expected keys are the input with the answer cut out and both sides joined. ESC [ 1;5A
  // differs from an answer only in its final byte, so it stays a key.
  for (const auto& c : cases) {
    auto answer = TakeCursorAnswer(c.bytes);
    // An assertion that stops the test, since the lines below dereference the answer.
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->row, c.row) << c.name;
    EXPECT_EQ(answer->column, c.column) << c.name;
    EXPECT_EQ(answer->keys, c.keys) << c.name;
  }
}

// What may still become the answer is held at the end of what came, and
// nothing else: an arrow key, or an ESC [ row ; column with another final
// byte, is a key.
TEST(TakeCursorAnswerTest, TheBeginningOfAnAnswerIsFoundAtTheEnd) {
  // The offset counts bytes: in ESC [ A ESC [ 12 the arrow key fills 0 to 2, so the answer begins
  // at 3. npos stands both for no beginning and for an answer already whole.
  const struct {
    std::string bytes;
    std::size_t at;
  } cases[] = {
      {"", std::string::npos},
      {"abc", std::string::npos},
      {"\x1b", 0},
      {"ab\x1b", 2},
      {"a\x1b[", 1},
      {"\x1b[A\x1b[12", 3},
      {"\x1b[12;", 0},
      {"\x1b[12;5", 0},
      {"\x1b[12;5R", std::string::npos},  // whole: TakeCursorAnswer's
      {"\x1b[A", std::string::npos},
      {"\x1b[1;5A", std::string::npos},
      {"\x1b[1;;", std::string::npos},
      {"\x1b[;", std::string::npos},
      {"\x1bOP", std::string::npos},
      {"\x1b[12;5x", std::string::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CursorAnswerBeginsAt(c.bytes), c.at) << Describe(Strokes{Plain(c.bytes)});
  }
}

// Besides answers cut short, this covers a row or column without digits, a stray letter in the
// row, and digits with no ESC [ before them.
TEST(TakeCursorAnswerTest, NothingUntilTheAnswerIsWhole) {
  for (std::string bytes : {"", "\x1b[A", "\x1b[", "\x1b[12", "\x1b[12;", "\x1b[12;5",
                            "\x1b[;5R", "\x1b[12;R", "\x1b[1x;5R", "x12;5R"}) {
    EXPECT_FALSE(TakeCursorAnswer(bytes).has_value()) << bytes.substr(1);
  }
}

}  // namespace
}  // namespace zukira::platform
