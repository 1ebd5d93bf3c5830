// The reader of compiled message catalogs that the Windows build uses in
// place of gettext.
#include "wrapper/text/mo_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zukira::wrapper {
namespace {

// A .mo file as msgfmt lays it out: the header, the two tables, the strings.
std::string MoFile(std::vector<std::pair<std::string, std::string>> messages, bool big_endian) {
  std::string out;
  auto word = [&](std::uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      // Byte i goes out lowest first, or highest first for big endian: 0x950412DE becomes DE 12 04
      // 95 or 95 04 12 DE.
      int shift = big_endian ? 24 - 8 * i : 8 * i;
      out += static_cast<char>((w >> shift) & 0xFF);
    }
  };
  const auto n = static_cast<std::uint32_t>(messages.size());
  // The header is seven words, 28 bytes, and each table entry two words. With three messages the
  // translations table starts at 52 and the strings at 76.
  const std::uint32_t originals = 28, translations = originals + 8 * n;
  std::uint32_t at = translations + 8 * n;
  word(0x950412DE);
  word(0);
  word(n);
  word(originals);
  word(translations);
  // The last two header words are the size and offset of the hash table: this file has none.
  word(0);
  word(0);
  std::string strings;
  std::vector<std::uint32_t> places;
  // All originals go before all translations, so places[i] and places[i + n] belong to the same
  // message.
  for (int side = 0; side < 2; ++side) {
    for (auto& m : messages) {
      const std::string& s = side == 0 ? m.first : m.second;
      places.push_back(at + static_cast<std::uint32_t>(strings.size()));
      strings += s;
      strings += '\0';
    }
  }
  for (std::uint32_t i = 0; i < 2 * n; ++i) {
    const auto& m = messages[i % n];
    // The length leaves out the closing NUL but counts those inside, which separate plural forms.
    // With no messages the loop never runs, so i % n cannot divide by zero.
    word(static_cast<std::uint32_t>((i < n ? m.first : m.second).size()));
    word(places[i]);
  }
  return out + strings;
}

TEST(MoCatalogTest, TranslatesSingularAndPluralInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian);
    MoCatalog catalog;
    ASSERT_TRUE(catalog.Load(MoFile(
        {{"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=1; plural=0;\n"},
         {"no file name given", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"},
         {std::string("%zu more line\0%zu more lines", 29), "\xE8\xA1\x8C %zu"}},
        big_endian)));
    EXPECT_STREQ(catalog.Translate("no file name given"),
                 "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB");
    EXPECT_STREQ(catalog.Translate("not in the catalog"), "not in the catalog");
    // With plural=0 every count selects the one form there is.
    EXPECT_STREQ(catalog.TranslatePlural("%zu more line", "%zu more lines", 1), "\xE8\xA1\x8C %zu");
    EXPECT_STREQ(catalog.TranslatePlural("%zu more line", "%zu more lines", 5), "\xE8\xA1\x8C %zu");
    // An unknown message falls back to the caller's own words, singular for 1 and plural for 2.
    EXPECT_STREQ(catalog.TranslatePlural("a thing", "things", 1), "a thing");
    EXPECT_STREQ(catalog.TranslatePlural("a thing", "things", 2), "things");
  }
}

TEST(MoCatalogTest, TwoFormsFollowTheEnglishRule) {
  MoCatalog catalog;
  ASSERT_TRUE(catalog.Load(MoFile(
      {{"", "Plural-Forms: nplurals=2; plural=(n != 1);\n"},
       {std::string("one file\0many files", 19), std::string("ein\0viele", 9)}},
      false)));
  // For 1, n != 1 is 0 and selects the first form; for 0 it is 1, the second.
  EXPECT_STREQ(catalog.TranslatePlural("one file", "many files", 1), "ein");
  EXPECT_STREQ(catalog.TranslatePlural("one file", "many files", 0), "viele");
}

TEST(MoCatalogTest, RefusesWhatIsNoCatalog) {
  MoCatalog catalog;
  EXPECT_FALSE(catalog.Load(""));
  EXPECT_FALSE(catalog.Load("msgid \"x\"\nmsgstr \"y\"\n"));
  std::string cut = MoFile({{"a", "b"}}, false);
  // The whole file is 48 bytes. The 45 left end with "a" at offset 44, so the translation at 46
  // lies outside.
  cut.resize(cut.size() - 3);
  EXPECT_FALSE(catalog.Load(cut));
  EXPECT_TRUE(catalog.empty());
  EXPECT_STREQ(catalog.Translate("a"), "a");
}

}  // namespace
}  // namespace zukira::wrapper
