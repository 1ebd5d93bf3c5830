// The wrapper's messages as a Japanese user sees them: under ja_JP.UTF-8
// (LANG alone, as a desktop session sets it) each message is its translation
// in the compiled catalog, word for word, with the values filled in where
// the English message has them; the same runs in C.UTF-8 give the English.
#include <gtest/gtest.h>
#include <locale.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "wrapper/text/i18n_check.h"
#include "wrapper/text/mo_catalog.h"

namespace zukira::e2e {
namespace {

// One message of a run: what stands before it, the English text (the
// catalog's msgid), the values of its conversions in order, and what follows.
struct Piece {
  std::string before;
  const char* message;
  std::vector<std::string> values = {};
  std::string after = "\n";
};

// "@" in a value or a setting stands for the scratch directory.
std::string Placed(const std::string& text, const std::string& dir) {
  std::string out;
  for (char c : text) {
    if (c == '@') {
      out += dir;
    } else {
      out += c;
    }
  }
  return out;
}

// The message with its conversions (%s, %d, %c, %zu) replaced by the values in
// order, and %% by %.
std::string Filled(const std::string& message, const std::vector<std::string>& values,
                   const std::string& dir) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '%') {
      out += message[i];
      continue;
    }
    if (message.compare(i, 2, "%%") == 0) {
      out += '%';
      ++i;
      continue;
    }
    std::size_t end = message.find_first_of("sdcu", i);
    if (next < values.size()) out += Placed(values[next], dir);
    ++next;
    i = end;
  }
  EXPECT_EQ(next, values.size()) << "the values do not fit: " << message;
  return out;
}

const char kUsage[] =
    "usage: zukira [-nq] [--raw] [--pause[=WHEN]] [--] NAME...\n"
    "       zukira [-q] {--check [FILE] | --edit | --init}\n"
    "       zukira -h | --help | --version | --dos-help\n";

struct Case {
  const char* label;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // beyond PATH, HOME and the locale
  std::string config;                      // cfg/ZUKIRA.CFG when not empty
  bool init_first;                         // zukira --init has run before
  int status;
  std::vector<Piece> out;  // standard output, compared when the wrapper alone
                           // writes it (--init, --check)
  std::vector<Piece> err;
};

std::vector<Case> Cases() {
  const std::string cfg_file = "@/cfg/ZUKIRA.CFG";
  const std::string drive_a = "@/home/.config/zukira";
  return {
      {"no name", {}, {}, "", false, 2, {},
       {{"zukira: ", "no file name given"}, {"", kUsage, {}, ""}}},
      {"an unknown option", {"-x"}, {}, "", false, 2, {},
       {{"zukira: ", "unknown option %s", {"-x"}}, {"", kUsage, {}, ""}}},
      {"an ambiguous option", {"--d", "memo.txt"}, {}, "", false, 2, {},
       {{"zukira: ", "the option %s is ambiguous: it begins %s", {"--d", "--dos-help, --dry-run"}},
        {"", kUsage, {}, ""}}},
      {"no configuration on drive A:", {"memo.txt"}, {}, "", false, 125, {},
       {{"zukira: ", "no ZUKIRA.CFG in %s (drive A:); `zukira --init` copies the example "
         "configuration there",
         {drive_a}}}},
      {"no directory that ZUKIRA names", {"memo.txt"}, {{"ZUKIRA", "@/none"}}, "", false, 125, {},
       {{"zukira: ", "the directory for ZUKIRA.CFG does not exist (ZUKIRA=%s)", {"@/none"}}}},
      {"ZUKIRA on a drive that maps nothing", {"memo.txt"}, {{"ZUKIRA", "B:\\"}}, "", false, 125,
       {},
       {{"zukira: ",
         "ZUKIRA=%s is on drive %c:, which does not exist (ZUKIRA_DRIVE_%c maps it to a host "
         "directory)",
         {"B:\\", "B", "B"}}}},
      {"no entry takes the name", {"other.txt"}, {{"ZUKIRA", "@/cfg"}}, "MEMO,cat\r\n", false,
       125, {}, {{"zukira: ", "no entry of ZUKIRA.CFG takes %s", {"OTHER.TXT"}}}},
      {"no entry at all", {"memo.txt"}, {{"ZUKIRA", "@/cfg"}}, "' a comment\r\n", false, 125, {},
       {{"zukira: ", "ZUKIRA.CFG holds no entry; `zukira --check` tells why"}}},
      {"a stop of the program", {"memo.txt"}, {{"ZUKIRA", "@/cf\tg"}},
       "MEMO,cat\r\n", false, 125, {}, {{"zukira: ", "no command was run; see the report above"}}},
      {"a name with a carriage return", {"memo\rx"}, {{"ZUKIRA", "@/cfg"}}, "MEMO,cat\r\n", false,
       125, {},
       {{"zukira: ",
         "the name %s holds a carriage return, which ends the program's command line; no "
         "command was run",
         {"memo\xe2\x90\x8dx"}}}},
      {"a name with a line feed", {"memo\nx"}, {{"ZUKIRA", "@/cfg"}}, "MEMO,cat\r\n", false, 125,
       {},
       {{"zukira: ",
         "the name %s holds a line feed, which a one-line launch script cannot carry; no "
         "command was run",
         {"memo\xe2\x90\x8ax"}}}},
      {"--init", {"--init"}, {}, "", false, 0,
       {{"zukira: ", "put the example configuration in %s (drive A:)",
         {drive_a + "/ZUKIRA.CFG"}}},
       {}},
      {"--init where ZUKIRA names", {"--init"}, {{"ZUKIRA", "@/cfg"}}, "", false, 0,
       {{"zukira: ", "put the example configuration in %s (the directory that ZUKIRA names)",
         {cfg_file}}},
       {}},
      {"--init again", {"--init"}, {}, "", true, 1, {},
       {{"zukira: ", "%s exists already; it is left as it is", {drive_a + "/ZUKIRA.CFG"}}}},
      {"--check of the example", {"--check"}, {}, "", true, 0,
       {{drive_a + "/ZUKIRA.CFG: ", "no findings"}}, {}},
      {"--check with findings", {"--check", cfg_file}, {}, "memo,cat\r\n!OTHER!,file\r\nMAKEFILE,make\r\n",
       false, 1,
       {{cfg_file + ":1: ",
         "the head %s has lower-case letters: it never matches, as names are compared in upper "
         "case",
         {"\"memo\""}},
        {cfg_file + ":3: ", "the entry %s is never reached: !OTHER! on line %d takes every name first",
         {"\"MAKEFILE\"", "2"}}},
       {}},
  };
}

// What a run writes: the pieces in English (no catalog) or translated.
std::string Expected(const std::vector<Piece>& pieces, const wrapper::MoCatalog* catalog,
                     const std::string& dir) {
  std::string text;
  for (const Piece& piece : pieces) {
    std::string message = catalog ? catalog->Translate(piece.message) : piece.message;
    text += Placed(piece.before, dir) + Filled(message, piece.values, dir) + piece.after;
  }
  return text;
}

// Every translation that is shipped takes its English text's arguments, so
// that the wrapper uses each one; every form of a plural one too.
TEST(WrapperCatalog, EveryTranslationKeepsTheConversionsOfItsEnglishText) {
  wrapper::MoCatalog catalog;
  std::optional<std::string> mo = ReadFile(ZUKIRA_JA_CATALOG);
  ASSERT_TRUE(mo && catalog.Load(*mo)) << "cannot read the catalog " << ZUKIRA_JA_CATALOG;
  ASSERT_FALSE(catalog.empty());
  for (const auto& [english, translated] : catalog.messages()) {
    std::size_t start = 0;
    do {
      std::size_t nul = translated.find('\0', start);
      std::string form = translated.substr(start, nul == std::string::npos ? nul : nul - start);
      EXPECT_TRUE(wrapper::SameConversions(english, form))
          << "\"" << english << "\" is translated as \"" << form << "\"";
      start = nul == std::string::npos ? nul : nul + 1;
    } while (start != std::string::npos);
  }
}

TEST(WrapperCatalog, MessagesUnderAJapaneseLocaleAreTheCatalogsTexts) {
  locale_t japanese = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", static_cast<locale_t>(0));
  if (japanese == static_cast<locale_t>(0)) {
    GTEST_SKIP() << "no ja_JP.UTF-8 locale here (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 "
                    "makes it): the Japanese messages were not compared with the catalog";
  }
  freelocale(japanese);
  wrapper::MoCatalog catalog;
  std::optional<std::string> mo = ReadFile(ZUKIRA_JA_CATALOG);
  ASSERT_TRUE(mo && catalog.Load(*mo)) << "cannot read the catalog " << ZUKIRA_JA_CATALOG;

  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    for (const std::vector<Piece>* pieces : {&c.out, &c.err}) {
      for (const Piece& piece : *pieces) {
        EXPECT_STRNE(catalog.Translate(piece.message), piece.message)
            << "the catalog does not translate: " << piece.message;
      }
    }
    for (const char* language : {"C.UTF-8", "ja_JP.UTF-8"}) {
      SCOPED_TRACE(language);
      bool english = std::string(language) == "C.UTF-8";
      TempDir dir;
      dir.Mkdir("work");
      dir.Mkdir("cfg");
      dir.Mkdir("home");
      if (!c.config.empty()) dir.Write("cfg/ZUKIRA.CFG", c.config);
      Options options;
      options.program = ZUKIRA_WRAPPER;
      options.env = BaseEnv(dir / "home");
      options.env["LANG"] = language;
      options.cwd = dir / "work";
      options.stdin_null = true;
      options.timeout_ms = 5000;
      if (c.init_first) {
        options.args = {"--init"};
        ASSERT_EQ(RunPiped(options).status, 0);
      }
      for (const auto& [name, value] : c.env) options.env[name] = Placed(value, dir.path());
      options.args = c.args;
      for (std::string& arg : options.args) arg = Placed(arg, dir.path());
      Result result = RunPiped(options);
      const wrapper::MoCatalog* used = english ? nullptr : &catalog;
      EXPECT_EQ(result.status, c.status);
      // The program's screen, on standard error before the wrapper's lines,
      // is not the catalog's.
      std::string said = result.err;
      std::size_t own = said.starts_with("zukira: ") ? 0 : said.find("\nzukira: ");
      if (own != std::string::npos && own > 0) said.erase(0, own + 1);
      EXPECT_EQ(said, Expected(c.err, used, dir.path()));
      if (!c.out.empty()) {
        EXPECT_EQ(result.out, Expected(c.out, used, dir.path()));
      }
    }
  }
}

// The columns that a terminal gives a line of UTF-8 text: East Asian wide
// characters and those of ambiguous width take two (as a Japanese terminal
// draws them), ASCII and the halfwidth katakana one.
std::size_t DisplayColumns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    columns += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
    i += length;
  }
  return columns;
}

// --help and the usage lines in English and under every catalog that the
// build makes: no line wider than an 80-column terminal, and none that
// begins with the punctuation that a Japanese line never begins with.
TEST(WrapperCatalog, TheHelpFitsEightyColumnsInEveryCatalog) {
  std::vector<std::string> languages = {""};
  for (const auto& entry : std::filesystem::directory_iterator(ZUKIRA_LOCALE_DIR)) {
    if (std::filesystem::exists(entry.path() / "LC_MESSAGES/zukira.mo")) {
      languages.push_back(entry.path().filename().string());
    }
  }
  ASSERT_GT(languages.size(), 1u) << "no catalog in " << ZUKIRA_LOCALE_DIR;
  std::string english;
  for (const std::string& language : languages) {
    SCOPED_TRACE(language.empty() ? "English" : language);
    TempDir dir;
    Options options = OptionsIn(dir, {"--help"});
    options.program = ZUKIRA_WRAPPER;
    if (!language.empty()) options.env["LANGUAGE"] = language;
    Result help = RunPiped(options);
    ASSERT_EQ(help.status, 0) << help.err;
    options.args = {"--no-such-option"};
    Result usage = RunPiped(options);
    ASSERT_EQ(usage.status, 2);
    if (language.empty()) {
      english = help.out;
    } else {
      EXPECT_NE(help.out, english) << "the catalog's help was not used";
    }
    std::istringstream lines(help.out + usage.err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(DisplayColumns(line), 80u) << line;
      EXPECT_FALSE(line.starts_with(Utf8(u8"。")) || line.starts_with(Utf8(u8"、"))) << line;
    }
  }
}

}  // namespace
}  // namespace zukira::e2e
