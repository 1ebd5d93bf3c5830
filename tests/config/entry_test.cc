/*
 * Tables of literal cases pin down how an entry line is cut at its first comma and how a head is
 * matched against a name, both byte for byte.
 */
#include "config/entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zukira {
namespace {

TEST(SplitEntryTest, TheFirstCommaSplitsAndNothingIsTrimmed) {
  struct Case {
    std::string line;
    // No value means the line holds no comma; a comma with nothing around it still splits, into
    // two empty parts.
    std::optional<EntryParts> parts;
  };
  // The literal after \x43 is broken in two because a hex escape takes in every hex digit that
  // follows, and the c and a of cat are hex digits.
  const std::vector<Case> cases = {
      {"MEMO,cat", EntryParts{"MEMO", "cat"}},
      {",cat", EntryParts{"", "cat"}},
      {"MEMO,", EntryParts{"MEMO", ""}},
      {",", EntryParts{"", ""}},
      {"A,B,C", EntryParts{"A", "B,C"}},
      {" MEMO , cat ", EntryParts{" MEMO ", " cat "}},
      {"memo\n,x", EntryParts{"memo\n", "x"}},
      {"\x83\x81\x83\x82,cat", EntryParts{"\x83\x81\x83\x82", "cat"}},
      {"MEMO cat", std::nullopt},
      {"MEMO\x81\x43" "cat", std::nullopt},  // a full-width comma is none
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitEntry(c.line), c.parts) << c.line;
  }
}

TEST(HeadTakesTest, TheCatchAllOrAHeadThatBeginsTheName) {
  struct Case {
    std::string head;
    std::string name;
    bool takes;
  };
  const std::vector<Case> cases = {
      {"!OTHER!", "MEMO.TXT ", true},
      {"!OTHER!", "X", true},
      {"MEMO", "MEMO.TXT ", true},
      {"MEMO.TXT ", "MEMO.TXT ", true},   // the whole name, its blank included
      {"MEMO.TXT  ", "MEMO.TXT ", false}, // longer than the name
      {"memo", "MEMO.TXT ", false},       // bytes compared as they are
      {"!other!", "X", false},
      {" !OTHER!", "X", false},
      {"!OTHER! ", "X", false},            // no catch-all: a head like any other
      {"!OTHER! ", "!OTHER! X", true},
      {"A", "ABC", true},
      {"AB", "A", false},
      {"\x83", "\x83\x81", true},          // bytes, not characters
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing blanks, which decide several cases, visible in a
    // failure message.
    EXPECT_EQ(HeadTakes(c.head, c.name), c.takes) << '"' << c.head << "\" \"" << c.name << '"';
  }
}

}  // namespace
}  // namespace zukira
