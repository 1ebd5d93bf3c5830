// A translation is used only when it takes the English text's arguments:
// the same conversion for each argument, in order or by position, with no
// width or precision of its own; %n, an argument for a width or a
// precision, and a format that cannot be read never match. Nor is one used
// whose text holds a control character but LF and TAB, or that LANGUAGE
// finds in a directory that it names.
#include "wrapper/text/i18n_check.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

struct Case {
  const char* english;
  const char* translated;
  bool same;
};

const Case kCases[] = {
    // The same arguments, whatever the text around them.
    {"no file name given", "ファイル名がありません", true},
    {"%s holds no file name", "%s にはファイル名がありません", true},
    {"100%% of %s", "%s の 100%%", true},
    {"%s:%d: %s", "%s:%d: %s", true},
    // Flags take no argument, and neither do widths and precisions; but a
    // width or a precision that the English text has not for the argument
    // makes the output larger than it can be.
    {"%d", "%'d", true},
    {"%-d", "%d", true},
    {"%02X", "%x", true},
    {"%04o", "%04o", true},
    {"%.3f", "%.3f", true},
    {"%8.3f", "%8f", true},
    {"%s", "%-20s", false},
    {"%f", "%8.3f", false},
    {"%s", "%999999999s", false},
    {"%s", "%1$999999999s", false},
    {"%2s", "%3s", false},
    {"%.2s", "%.3s", false},
    {"%5s %s", "%2$5s %1$s", false},
    {"%5s %s", "%1$5s %2$s", true},
    {"%1$5s %1$s", "%1$s %1$5s", true},
    // Conversions that read the same argument.
    {"%d", "%i", true},
    {"%u", "%o", true},
    {"%f", "%g", true},
    // Other arguments, or the same in another order.
    {"%s", "", false},
    {"", "%s", false},
    {"%s", "%s %s", false},
    {"%s %d", "%d %s", false},
    {"%zu", "%u", false},
    {"%ld", "%lld", false},
    {"%s", "%ls", false},
    {"%d", "%u", false},
    {"%s", "%p", false},
    {"%s", "%c", false},
    // By position: each argument once or more, none left out.
    {"%s %d", "%2$d %1$s", true},
    {"%s %s", "%1$s %2$s", true},
    {"%s", "%1$s %1$s", true},
    {"%s %d", "%2$d", false},
    {"%s %d", "%1$s %2$s", false},
    {"%s", "%1$s %1$d", false},
    {"%d", "%1$s %1$d", false},
    // Positions and order mixed: the arguments taken in order are unknown.
    {"%s %s", "%1$s %s", false},
    {"%s", "%1$s %d", false},
    {"%s", "%0$s", false},
    {"%s %s %s %s %s %s %s %s %s %s", "%10$s", false},
    // Formats that never match, not even themselves.
    {"%n", "%n", false},
    {"%s%n", "%s", false},
    {"%*d", "%*d", false},
    {"%.*s", "%.*s", false},
    {"50%", "50%", false},
    {"%l", "%l", false},
    {"%y", "%y", false},
};

TEST(I18nCheckTest, SameConversions) {
  for (const Case& c : kCases) {
    EXPECT_EQ(SameConversions(c.english, c.translated), c.same)
        << '"' << c.english << "\" and \"" << c.translated << '"';
  }
}

TEST(I18nCheckTest, CheckedTranslationFallsBackToTheEnglishText) {
  const char* english = "%s holds no file name";
  const char* good = "%s: keine Datei";
  const char* bad = "%d: keine Datei";
  EXPECT_EQ(CheckedTranslation(english, good), good);
  EXPECT_EQ(CheckedTranslation(english, bad), english);
  EXPECT_EQ(CheckedTranslation(english, english), english);
}

TEST(I18nCheckTest, CheckedPluralTranslationFallsBackToTheFormForN) {
  const char* one = "%zu more line";
  const char* many = "%zu more lines";
  const char* good = "%zu Zeilen";
  const char* bad = "%s Zeilen";
  for (unsigned long n : {0UL, 1UL, 2UL}) {
    EXPECT_EQ(CheckedPluralTranslation(one, many, n, good), good) << n;
    EXPECT_EQ(CheckedPluralTranslation(one, many, n, bad), n == 1 ? one : many) << n;
    // No catalog: gettext hands back one of the English forms itself.
    EXPECT_EQ(CheckedPluralTranslation(one, many, n, one), one) << n;
    EXPECT_EQ(CheckedPluralTranslation(one, many, n, many), many) << n;
  }
}

TEST(I18nCheckTest, ShowableTextHoldsNoControlButLfAndTab) {
  struct Text {
    const char* text;
    bool showable;
  };
  for (const Text& t : std::initializer_list<Text>{
           {"ファイル名がありません", true},
           {"a\tb\n", true},
           {"", true},
           {"\x1b]0;PWNED\x07\x1b[31m", false},
           {"a\rb", false},
           {"\x01", false},
           {"a\x7f", false},
           {"\xc2\x9b" "31m", false},  // U+009B, CSI
           {"\xc2\x80", false},
           {"\xc2\xa0", true},  // U+00A0 is text
           {"\xe2\x80\xae", true},
           {"\xff", false},  // no UTF-8
           {"\xc0\x9b", false},  // an overlong form of U+001B
           {"\xe0\x80\x9b", false},
           {"\xed\xa0\x80", false},  // a surrogate
           {"\xe3\x81", false},  // cut short
       }) {
    EXPECT_EQ(ShowableText(t.text), t.showable) << test::Hex(t.text);
  }
  // And a translation that would send one is not used.
  const char* english = "no file name given";
  const char* hostile = "\x1b]0;PWNED\x07";
  EXPECT_EQ(CheckedTranslation(english, hostile), english);
  EXPECT_EQ(CheckedPluralTranslation("%zu line", "%zu lines", 2, "%zu \x1b[2J"), "%zu lines");
}

TEST(I18nCheckTest, CatalogLanguagesAreNamesOfLanguagesOnly) {
  struct List {
    const char* language;
    const char* kept;
  };
  for (const List& l : std::initializer_list<List>{
           {"ja", "ja"},
           {"ja_JP:en", "ja_JP:en"},
           {"../../../../tmp/evil/xx", ""},
           {"../../evil/xx:ja", "ja"},
           {"ja:/abs/xx:en", "ja:en"},
           {".hidden:ja", "ja"},
           {"..:.:ja", "ja"},
           {"x\\..\\y:de", "de"},
           {"ja::en", "ja:en"},
           {"", ""},
       }) {
    EXPECT_EQ(CatalogLanguages(l.language), l.kept) << l.language;
  }
}

}  // namespace
}  // namespace zukira::wrapper
