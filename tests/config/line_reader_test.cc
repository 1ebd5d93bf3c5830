// The line rules of the configuration file, read in blocks: every rule on a
// small fixture, again with block boundaries falling between any two bytes,
// and the text limit reached without reading the whole file.
#include "config/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/basic_error.h"
#include "support/fake_dos.h"

namespace zukira {
namespace {

using platform::FakeDos;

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

}  // namespace
}  // namespace zukira
