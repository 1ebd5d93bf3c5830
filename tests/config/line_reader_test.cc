// The line rules of the configuration file, read in blocks: every rule on a
// small fixture, again with block boundaries falling between any two bytes,
// and the text limit reached without reading the whole file; 0x1A after runs
// of ordinary bytes, and a CR at the end of a block; large mixed
// files against a plain model of the rules; and quoted lines passed over
// among lines read.
#include "config/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "errors/basic_error.h"
#include "support/fake_dos.h"
#include "support/line_texts.h"

namespace zukira {
namespace {

using platform::FakeDos;
using test::QuotedText;

constexpr const char* kPath = "/work/ZUKIRA.CFG";

std::string Bytes(std::string_view s) { return std::string(s); }

std::string Shown(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += '[';
    for (unsigned char b : line) {
      if (b < 0x20 || b >= 0x7F) {
        static const char kDigits[] = "0123456789ABCDEF";
        out += "<";
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ">";
      } else {
        out += static_cast<char>(b);
      }
    }
    out += ']';
  }
  return out;
}

// Every line the reader gives, with the end test before each one.
std::vector<std::string> ReadAll(const std::string& content,
                                 std::size_t block_size,
                                 std::size_t max_chunk = 0) {
  FakeDos dos;
  dos.tree.AddFile(kPath, content);
  dos.max_read_chunk = max_chunk;
  auto file = dos.OpenRead("ZUKIRA.CFG");
  EXPECT_TRUE(file.ok());
  LineReader reader(dos, *file.value, block_size);
  std::vector<std::string> lines;
  while (reader.HasByte()) {
    lines.emplace_back(reader.ReadLine());
    if (lines.size() > content.size() + 1) {
      ADD_FAILURE() << "the reader does not end";
      break;
    }
  }
  return lines;
}

struct RuleCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

const std::vector<RuleCase>& RuleCases() {
  static const std::vector<RuleCase> cases = {
      {"CR LF ends lines", "A,1\r\nB,2\r\n", {"A,1", "B,2"}},
      {"CR alone ends lines", "A,1\rB,2\r", {"A,1", "B,2"}},
      {"LF alone never ends a line", "A,1\nB,2\nC,3\n", {"A,1\nB,2\nC,3\n"}},
      {"LF CR inside a line", "A\n\rB\r\nC", {"A\n\rB", "C"}},
      {"LF CR LF: the CR and the LF stay", "A\n\r\nB\r\n", {"A\n\r\nB"}},
      {"CR CR LF gives an empty line", "A\r\r\nB\r\n", {"A", "", "B"}},
      {"CR first is an empty line", "\r\nA\r\n", {"", "A"}},
      {"CR LF LF: the second LF begins a line", "A\r\n\nB\r\n", {"A", "\nB"}},
      {"NUL inside a head is dropped", Bytes({"AB\0C,1\r\n", 8}), {"ABC,1"}},
      {"NUL alone is an empty line", Bytes({"\0\r\nA\r\n", 5}), {"", "A"}},
      {"NUL between LF and CR lets the CR end the line",
       Bytes({"A\n\0\rB\r\n", 7}), {"A\n", "B"}},
      {"0x1A in the middle ends the data", "A,1\r\nB\x1A,2\r\nC,3\r\n",
       {"A,1", "B"}},
      {"0x1A right after a line end", "A,1\r\n\x1A" "B,2\r\n", {"A,1"}},
      {"0x1A first: no line at all", "\x1A" "A,1\r\n", {}},
      {"0x1A after a CR, where a LF might be", "A,1\r\x1A\n", {"A,1"}},
      {"no final line end", "A,1\r\nB,2", {"A,1", "B,2"}},
      {"one line without end", "A,1", {"A,1"}},
      {"a CR at the very end", "A\r", {"A"}},
      {"an empty file", "", {}},
      {"a file of one CR LF", "\r\n", {""}},
      {"double-byte characters whole",
       "\x83\x5C\x95\x5C,\x81\x43\r\n", {"\x83\x5C\x95\x5C,\x81\x43"}},
  };
  return cases;
}

TEST(LineReader, EachLineRule) {
  for (const RuleCase& c : RuleCases()) {
    std::vector<std::string> got = ReadAll(c.content, LineReader::kDefaultBlockSize);
    EXPECT_EQ(got, c.lines) << c.name << ": got " << Shown(got) << ", want "
                            << Shown(c.lines);
  }
}

TEST(LineReader, BlockBoundariesFallAnywhere) {
  for (const RuleCase& c : RuleCases()) {
    for (std::size_t block : {1u, 2u, 3u, 5u}) {
      std::vector<std::string> got = ReadAll(c.content, block);
      EXPECT_EQ(got, c.lines) << c.name << " (block " << block << "): got "
                              << Shown(got) << ", want " << Shown(c.lines);
    }
    std::vector<std::string> got =
        ReadAll(c.content, LineReader::kDefaultBlockSize, 1);
    EXPECT_EQ(got, c.lines) << c.name << " (one byte per read): got "
                            << Shown(got) << ", want " << Shown(c.lines);
  }
}

TEST(LineReader, NothingAfter0x1AIsRead) {
  FakeDos dos;
  std::string content = "A,1\r\n\x1A" + std::string(1000, 'X');
  dos.tree.AddFile(kPath, content);
  dos.max_read_chunk = 1;
  auto file = dos.OpenRead(kPath);
  ASSERT_TRUE(file.ok());
  LineReader reader(dos, *file.value, 1);
  ASSERT_TRUE(reader.HasByte());
  EXPECT_EQ(reader.ReadLine(), "A,1");
  EXPECT_FALSE(reader.HasByte());
  EXPECT_FALSE(reader.HasByte());
  EXPECT_EQ(dos.bytes_read[kPath], 6u);
}

TEST(LineReader, LineOfTheTextLimitIsReadWhole) {
  std::string line(32767, 'A');
  for (std::size_t block : {LineReader::kDefaultBlockSize, std::size_t{4096}}) {
    std::vector<std::string> got = ReadAll(line + "\r\nB,1\r\n", block);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], line);
    EXPECT_EQ(got[1], "B,1");
  }
}

TEST(LineReader, LongerLineRaises14AfterAFewBlocks) {
  struct Case {
    const char* name;
    std::string content;
    std::size_t block;
  };
  // A file far larger than the limit: the error comes long before its end.
  const std::string huge(4 * 1024 * 1024, 'A');
  const Case cases[] = {
      {"one byte over, CR LF after", std::string(32768, 'A') + "\r\n", 4096},
      {"a huge line", huge, LineReader::kDefaultBlockSize},
      {"a huge line in small blocks", huge, 512},
      {"a huge line of LF bytes", std::string(huge.size(), '\n'), 4096},
      {"NUL bytes do not count", std::string(40000, '\0') + std::string(32768, 'A'),
       4096},
  };
  for (const Case& c : cases) {
    FakeDos dos;
    dos.tree.AddFile(kPath, c.content);
    auto file = dos.OpenRead(kPath);
    ASSERT_TRUE(file.ok());
    LineReader reader(dos, *file.value, c.block);
    ASSERT_TRUE(reader.HasByte()) << c.name;
    try {
      reader.ReadLine();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), 14) << c.name;
    }
    std::size_t nul_bytes = c.content.find_first_not_of('\0');
    EXPECT_LE(dos.bytes_read[kPath], nul_bytes + 32768 + 2 * c.block) << c.name;
  }
}

TEST(LineReader, ReadErrorRaisesItsNumber) {
  FakeDos dos;
  platform::FakeTree::Node node;
  node.content = "A,1\r\nB,2\r\n";
  node.read_error_at = 5;
  dos.tree.AddNode(kPath, node);
  dos.max_read_chunk = 1;
  auto file = dos.OpenRead(kPath);
  ASSERT_TRUE(file.ok());
  LineReader reader(dos, *file.value, 1);
  ASSERT_TRUE(reader.HasByte());
  EXPECT_EQ(reader.ReadLine(), "A,1");
  try {
    if (reader.HasByte()) reader.ReadLine();
    ADD_FAILURE() << "no error";
  } catch (const BasicError& error) {
    EXPECT_EQ(error.number(), 57);
  }
}

// --- Large files and the finders of ordinary lines -------------------------

// The rules, one byte at a time, as a model.
std::vector<std::string> ModelLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < content.size() && content[i] != '\x1A') {
    std::string line;
    bool lf_last = false;
    while (i < content.size()) {
      char b = content[i];
      if (b == '\x1A') break;
      ++i;
      if (b == '\0') {
        lf_last = false;
      } else if (b == '\r' && !lf_last) {
        if (i < content.size() && content[i] == '\n') ++i;
        break;
      } else {
        line += b;
        lf_last = b == '\n';
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Text of ordinary lines with, now and then, a lone CR, a LF inside a line,
// a NUL, an empty line or a long line; no 0x1A and no line past the limit.
std::string MixedText(std::size_t size, unsigned variant) {
  std::mt19937 random(variant);
  std::string text;
  while (text.size() < size) {
    std::size_t length = random() % 90;
    if (random() % 50 == 0) length = 1000 + random() % 20000;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + random() % 90);
    switch (random() % 40) {
      case 0: text += "\r"; break;                 // a lone CR
      case 1: text += "\n"; break;                 // a LF inside a line
      case 2: text += std::string(1, '\0'); break;  // a NUL
      case 3: text += "\n\r\n"; break;             // LF CR LF
      default: text += "\r\n"; break;
    }
  }
  return text;
}

TEST(LineReader, LargeMixedFilesReadAsTheRulesSay) {
  for (unsigned variant : {1u, 2u, 3u}) {
    std::string text = MixedText(300 * 1024, variant);
    std::vector<std::string> want = ModelLines(text);
    for (std::size_t block : {LineReader::kDefaultBlockSize, std::size_t{4096},
                              std::size_t{1000}, std::size_t{65}, std::size_t{63}}) {
      std::vector<std::string> got = ReadAll(text, block);
      ASSERT_EQ(got.size(), want.size()) << "text " << variant << ", block " << block;
      for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << "text " << variant << ", block " << block
                                   << ", line " << i;
      }
    }
  }
}

// A 0x1A ends the data wherever it stands in a line that goes by the whole of
// the rules, however many ordinary bytes come before it: at every place in
// an eight-byte word and at every offset in a 64-byte word, in a small block
// and in one large enough for the widest finder, read in place, gathered
// after a NUL, and gathered across small blocks.
TEST(LineReader, EndOfDataAfterAnyRunOfOrdinaryBytes) {
  std::string many_lines;
  while (many_lines.size() < 4096) many_lines += "0123456789abc,d\r\n";
  const std::string kinds[] = {"", "x\n", std::string("x\0", 2), "x\rx\n"};
  for (const std::string& before : {std::string(), many_lines}) {
    for (std::size_t pad = 0; pad < 64; ++pad) {
      for (std::size_t ordinary = 0; ordinary < 20; ++ordinary) {
        for (const std::string& kind : kinds) {
          std::string content = before + std::string(pad, 'p') + "\r\n" + kind +
                                std::string(ordinary, 'a') + "\x1A" +
                                std::string(16, 'b') + "\r\nC,3\r\n";
          std::vector<std::string> want = ModelLines(content);
          for (std::size_t block : {LineReader::kDefaultBlockSize, std::size_t{61}}) {
            std::vector<std::string> got = ReadAll(content, block);
            ASSERT_EQ(got, want) << "pad " << pad << ", " << ordinary
                                 << " ordinary bytes, line " << Shown({kind})
                                 << ", block " << block << ", " << before.size()
                                 << " bytes before";
          }
        }
      }
    }
  }
}

// A block of whole 64-byte words that ends in a CR: the LF that may pair with
// it is the first byte of the next block, never the byte past the block,
// where the buffer holds whatever an earlier read left (here LF bytes).
TEST(LineReader, CrEndingABlockOfWholeWordsWaitsForTheNextBlock) {
  for (std::size_t words : {std::size_t{1}, std::size_t{2}, std::size_t{64},
                            std::size_t{65}}) {
    std::string first;
    while (first.size() + 40 < words * 64) first += "A,1\r\n";
    first += std::string(words * 64 - 1 - first.size(), 'a') + "\r";
    ASSERT_EQ(first.size(), words * 64);
    const std::string content = first + "\nB,2\r\nC,3\r\n";
    std::size_t offset = 0;
    auto source = [&](std::span<char> buffer) {
      std::fill(buffer.begin(), buffer.end(), '\n');
      std::size_t n = std::min(offset == 0 ? first.size() : buffer.size(),
                               content.size() - offset);
      std::copy_n(content.data() + offset, n, buffer.data());
      offset += n;
      return platform::DosResult<std::size_t>{n, platform::DosError::kIoError};
    };
    // A word's room and more past the first block's bytes.
    LineReader reader(source, words * 64 + 128);
    std::vector<std::string> got;
    try {
      while (reader.HasByte() && got.size() <= content.size()) {
        got.emplace_back(reader.ReadLine());
      }
    } catch (const BasicError& error) {
      ADD_FAILURE() << words << " words: error " << error.number();
    }
    EXPECT_EQ(got, ModelLines(content)) << words << " words: got " << Shown(got);
  }
}

TEST(LineReader, QuotedLinesPassedOverAmongLinesRead) {
  for (unsigned variant : {1u, 2u}) {
    std::string text = QuotedText(300 * 1024, variant, true);
    std::vector<std::string> want = ModelLines(text);
    for (std::size_t block : {LineReader::kDefaultBlockSize, std::size_t{4096},
                              std::size_t{1000}, std::size_t{65}, std::size_t{7}}) {
      FakeDos dos;
      dos.tree.AddFile(kPath, text);
      auto file = dos.OpenRead("ZUKIRA.CFG");
      ASSERT_TRUE(file.ok());
      LineReader reader(dos, *file.value, block);
      std::size_t next = 0;
      std::size_t passed = 0;
      while (true) {
        while (std::size_t quoted = reader.SkipQuotedLines()) {
          // Each line passed over is the next line, and a quoted one.
          for (; quoted != 0; --quoted, ++next, ++passed) {
            ASSERT_LT(next, want.size());
            ASSERT_TRUE(want[next].starts_with('\'')) << "line " << next;
          }
        }
        if (!reader.HasByte()) break;
        ASSERT_LT(next, want.size());
        ASSERT_EQ(reader.ReadLine(), want[next]) << "block " << block << ", line " << next;
        ++next;
      }
      EXPECT_EQ(next, want.size()) << "block " << block;
      if (block >= 1000) {
        EXPECT_GT(passed, want.size() / 2) << "block " << block;
      }
    }
  }
}

TEST(LineReader, QuotedLinePastTheLimitRaises14WhenRead) {
  for (std::size_t length : {std::size_t{32767}, std::size_t{32768}}) {
    FakeDos dos;
    dos.tree.AddFile(kPath, "'a\r\n'" + std::string(length - 1, 'b') + "\r\n'c\r\n");
    auto file = dos.OpenRead(kPath);
    ASSERT_TRUE(file.ok());
    LineReader reader(dos, *file.value);
    ASSERT_TRUE(reader.HasByte());
    EXPECT_EQ(reader.SkipQuotedLines(), 1u);
    ASSERT_TRUE(reader.HasByte());
    try {
      EXPECT_EQ(reader.ReadLine().size(), length) << length;
      EXPECT_LE(length, 32767u);
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), 14);
      EXPECT_GT(length, 32767u);
    }
  }
}

}  // namespace
}  // namespace zukira
