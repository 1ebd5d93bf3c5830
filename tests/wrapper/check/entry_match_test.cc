// The wrapper's own reading of ZUKIRA.CFG: which entry takes a name, read
// with the program's line reader and walked as the head matching walks the
// table, so that the wrapper runs only the command the program chose.
#include "wrapper/check/entry_match.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "errors/basic_error.h"
#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using test::Cp;
using test::Readable;

// The name as the program matches it: the file name, then one blank.
const std::string kName = "MEMO.TXT ";

std::string Entries(int count) {
  std::string out;
  for (int i = 10; i < 10 + count; ++i) out += "H" + std::to_string(i) + ",cmd\r\n";
  return out;
}

struct Case {
  const char* label;
  std::string bytes;
  std::string name;
  NameMatch match;
  std::string head;
  std::string command;
  int entries;
  int line = 0;  // of the entry taken

  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }
};

const Case kCases[] = {
    {"empty file", "", kName, NameMatch::kNoEntry, "", "", 0},
    {"comments and other lines", "' note\r\nREM X,y\r\nno comma\r\n", kName, NameMatch::kNoEntry,
     "", "", 0},
    {"one entry", "MEMO,cat\r\n", kName, NameMatch::kTaken, "MEMO", "cat", 1, 1},
    {"the last line needs no end", "MEMO,cat", kName, NameMatch::kTaken, "MEMO", "cat", 1, 1},
    {"the first head that begins the name", "X,a\r\nME,less\r\nMEMO,cat\r\n", kName,
     NameMatch::kTaken, "ME", "less", 2, 2},
    {"a whole name as head", "MEMO.TXT,cat\r\n", kName, NameMatch::kTaken, "MEMO.TXT", "cat", 1,
     1},
    {"a head with the name's blank", "MEMO.TXT ,cat\r\n", kName, NameMatch::kTaken, "MEMO.TXT ",
     "cat", 1, 1},
    {"a head longer than the name", "MEMO.TXT  ,cat\r\n", kName, NameMatch::kNoSlot, "", "", 1},
    {"heads are compared as bytes", "memo,cat\r\n", kName, NameMatch::kNoSlot, "", "", 1},
    {"the catch-all", "X,a\r\n!OTHER!,more\r\nMEMO,cat\r\n", kName, NameMatch::kTaken,
     "!OTHER!", "more", 2, 2},
    {"an empty head ends the walk", "X,a\r\n,b\r\nMEMO,cat\r\n", kName, NameMatch::kNoSlot, "",
     "", 2},
    {"no head fits", "X,a\r\nY,b\r\n", kName, NameMatch::kNoSlot, "", "", 2},
    {"the command byte for byte", "MEMO, cat  -n a,b \r\n", kName, NameMatch::kTaken, "MEMO",
     " cat  -n a,b ", 1, 1},
    {"an empty command", "MEMO,\r\n", kName, NameMatch::kTaken, "MEMO", "", 1, 1},
    {"the 18th entry is read", Entries(17) + "MEMO,cat\r\n", kName, NameMatch::kTaken, "MEMO",
     "cat", 18, 18},
    {"the 19th entry is not", Entries(18) + "MEMO,cat\r\n", kName, NameMatch::kNoSlot, "", "",
     18},
    {"comments do not count", "'x\r\n" + Entries(17) + "'y\r\nMEMO,cat\r\n", kName,
     NameMatch::kTaken, "MEMO", "cat", 18, 20},
    {"0x1A ends the data", "X,a\r\n\x1AMEMO,cat\r\n", kName, NameMatch::kNoSlot, "", "", 1},
    {"a LF alone does not end a line", "X,a\nMEMO,cat\r\n", kName, NameMatch::kNoSlot, "", "",
     1},
    {"NUL bytes are dropped", std::string("ME\0MO,cat\r\n", 11), kName, NameMatch::kTaken,
     "MEMO", "cat", 1, 1},
    // A LF alone, and a CR after a LF, end a line for an editor but not for
    // the program: the line counts as an editor counts it.
    {"lines as an editor counts them", "' a\rX,a\nY,b\r\n\r\nMEMO,cat\r\n", kName,
     NameMatch::kTaken, "MEMO", "cat", 2, 5},
    {"a CR after a LF and NUL bytes", std::string("A,x\n\0\0\rMEMO,cat", 16), kName,
     NameMatch::kTaken, "MEMO", "cat", 2, 3},
    {"double-byte heads", Cp(u8"メモ,cat\r\n"), Cp(u8"メモ.TXT "), NameMatch::kTaken,
     Cp(u8"メモ"), "cat", 1, 1},
};

TEST(EntryMatchTest, EntryThatTakesTheName) {
  for (const Case& c : kCases) {
    EntryMatch got = MatchEntry(c.bytes, c.name);
    EXPECT_EQ(got.match, c.match) << c.label;
    EXPECT_EQ(got.head, c.head) << c.label << ": " << Readable(got.head);
    EXPECT_EQ(got.command, c.command) << c.label << ": " << Readable(got.command);
    EXPECT_EQ(got.entries, c.entries) << c.label;
    EXPECT_EQ(got.line, c.line) << c.label;
  }
}

TEST(EntryMatchTest, SmallBlocksReadTheSame) {
  for (const Case& c : kCases) {
    for (std::size_t block : {1U, 2U, 3U, 7U}) {
      LineReader reader(BytesSource(c.bytes), block);
      EntryMatch got = MatchEntry(reader, c.name);
      EXPECT_EQ(got.match, c.match) << c.label << ", block " << block;
      EXPECT_EQ(got.head, c.head) << c.label << ", block " << block;
      EXPECT_EQ(got.command, c.command) << c.label << ", block " << block;
      EXPECT_EQ(got.entries, c.entries) << c.label << ", block " << block;
      EXPECT_EQ(got.line, c.line) << c.label << ", block " << block;
    }
  }
}

TEST(EntryMatchTest, ReadingStopsAtTheTakenEntry) {
  // A line past the text limit after the entry that takes the name is never
  // read; before it, it stops the reading as it stops the program's.
  const std::string too_long = std::string(40000, 'A') + ",x\r\n";
  EXPECT_EQ(MatchEntry("MEMO,cat\r\n" + too_long, kName).match, NameMatch::kTaken);
  try {
    MatchEntry("X,a\r\n" + too_long + "MEMO,cat\r\n", kName);
    ADD_FAILURE() << "a line past the text limit was read";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), 14);
  }
}

TEST(EntryMatchTest, AFailingReadRaisesItsErrorNumber) {
  LineReader reader([](std::span<char>) {
    return platform::DosResult<std::size_t>{std::nullopt, platform::DosError::kIoError};
  });
  EXPECT_THROW(MatchEntry(reader, kName), BasicError);
}

TEST(EntryMatchTest, BytesSourceHandsOutTheBytesInOrderThenNothing) {
  const std::string bytes = "abcdefg";
  LineReader::Source source = BytesSource(bytes);
  char buffer[3];
  std::string got;
  for (int i = 0; i < 5; ++i) {
    auto r = source(std::span<char>(buffer, sizeof buffer));
    ASSERT_TRUE(r.ok());
    got += "[" + std::string(buffer, *r.value) + "]";
  }
  EXPECT_EQ(got, "[abc][def][g][][]");
}

}  // namespace
}  // namespace zukira::wrapper
