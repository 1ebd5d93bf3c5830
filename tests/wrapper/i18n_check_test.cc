// A translation is used only when it takes the English text's arguments:
// the same conversion for each argument, in order or by position; %n, an
// argument for a width or a precision, and a format that cannot be read
// never match.
#include "wrapper/i18n_check.h"

#include <gtest/gtest.h>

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
    // Flags, widths and precisions take no argument.
    {"%s", "%-20s", true},
    {"%f", "%8.3f", true},
    {"%d", "%'d", true},
    {"%02X", "%x", true},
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

}  // namespace
}  // namespace zukira::wrapper
