// The wrapper's own rules, without a process: its command line, the name it
// gives the program and the command, the launch script it accepts, the shell
// words it shows and the conversion of the program's output.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "support/texts.h"
#include "wrapper/cfg_check.h"
#include "wrapper/launch_line.h"
#include "wrapper/options.h"
#include "wrapper/output.h"
#include "wrapper/quote.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;
using test::Cp;
using test::Hex;

// In C++20 a u8 literal is made of char8_t, which std::string does not take, so its bytes are
// copied through a cast. The length is passed along, so a NUL in the text would not cut it short.
std::string U8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// ParseArguments reads options up to the first name or a --, and the remaining arguments are
// names, even those that look like options. The -- itself is dropped, so "-n", "--", "--raw" is a
// dry run of a file called --raw, with raw still false.
TEST(WrapperArguments, OptionsComeFirstAndEachRemainingArgumentIsOneName) {
  using Names = std::vector<std::string>;
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    bool dry_run;
    bool quiet;
    bool raw;
    Names names;
    // The file for --check is kept apart from the names, and nullopt means that none was given. It
    // can follow as the next argument, after a --, or behind an equals sign.
    std::optional<std::string> check_file;
  };
  const std::vector<Case> cases = {
      {{"memo.txt"}, Mode::kRun, false, false, false, {"memo.txt"}, {}},
      // Several names are several runs; a name with a blank is one name.
      {{"my", "memo.txt"}, Mode::kRun, false, false, false, {"my", "memo.txt"}, {}},
      {{"my memo.txt"}, Mode::kRun, false, false, false, {"my memo.txt"}, {}},
      {{}, Mode::kRun, false, false, false, {}, {}},
      {{""}, Mode::kRun, false, false, false, {""}, {}},
      {{"-n", "--raw", "memo.txt"}, Mode::kRun, true, false, true, {"memo.txt"}, {}},
      {{"--dry-run", "memo.txt"}, Mode::kRun, true, false, false, {"memo.txt"}, {}},
      {{"-q", "memo.txt"}, Mode::kRun, false, true, false, {"memo.txt"}, {}},
      {{"--quiet", "-n", "a", "b"}, Mode::kRun, true, true, false, {"a", "b"}, {}},
      {{"--", "-dash.txt"}, Mode::kRun, false, false, false, {"-dash.txt"}, {}},
      {{"-n", "--", "--raw"}, Mode::kRun, true, false, false, {"--raw"}, {}},
      // Options end at the first name: later ones are names.
      {{"memo.txt", "-n"}, Mode::kRun, false, false, false, {"memo.txt", "-n"}, {}},
      {{"-"}, Mode::kRun, false, false, false, {"-"}, {}},
      {{"-h"}, Mode::kHelp, false, false, false, {}, {}},
      {{"--help"}, Mode::kHelp, false, false, false, {}, {}},
      {{"--version"}, Mode::kVersion, false, false, false, {}, {}},
      {{"--dos-help"}, Mode::kDosHelp, false, false, false, {}, {}},
      {{"--raw", "--dos-help"}, Mode::kDosHelp, false, false, true, {}, {}},
      {{"--check"}, Mode::kCheck, false, false, false, {}, {}},
      {{"--check", "my.cfg"}, Mode::kCheck, false, false, false, {}, "my.cfg"},
      {{"--check", "--", "-odd.cfg"}, Mode::kCheck, false, false, false, {}, "-odd.cfg"},
      {{"--check=my.cfg"}, Mode::kCheck, false, false, false, {}, "my.cfg"},
      {{"--init"}, Mode::kInit, false, false, false, {}, {}},
      {{"--edit"}, Mode::kEdit, false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParsedArguments parsed = ParseArguments(c.args);
    // The lines below read through the optional, so a failed parse has to end the test here, with
    // the parser's own message.
    ASSERT_TRUE(parsed.invocation) << parsed.error.message;
    EXPECT_EQ(parsed.invocation->mode, c.mode);
    EXPECT_EQ(parsed.invocation->dry_run, c.dry_run);
    EXPECT_EQ(parsed.invocation->quiet, c.quiet);
    EXPECT_EQ(parsed.invocation->raw, c.raw);
    EXPECT_EQ(parsed.invocation->names, c.names);
    EXPECT_EQ(parsed.invocation->check_file, c.check_file);
  }
}

TEST(WrapperArguments, WrongUsesAreRefusedWithTheArgumentNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string detail;
  };
  // Options are neither shortened nor joined: --dry and -nh are refused as a whole. A mode such as
  // --check or --init refuses other options beside it, and the detail then names the mode, not the
  // option that came with it. For --check=a.cfg the detail is the bare --check, without its value.
  const std::vector<Case> cases = {
      {{"-x", "memo.txt"}, "-x"},
      {{"--dry"}, "--dry"},
      {{"-nh"}, "-nh"},
      {{"--check", "a.cfg", "b.cfg"}, "--check"},
      {{"--check=a.cfg", "b.cfg"}, "--check"},
      {{"-n", "--check"}, "--check"},
      {{"--init", "memo.txt"}, "--init"},
      {{"--raw", "--init"}, "--init"},
      {{"--help", "memo.txt"}, "--help"},
      {{"-q", "--version"}, "--version"},
      {{"--edit", "--init"}, "--init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParsedArguments parsed = ParseArguments(c.args);
    EXPECT_FALSE(parsed.invocation);
    EXPECT_EQ(parsed.error.detail, c.detail);
    // The wording is left free; a reason just has to be there.
    EXPECT_FALSE(parsed.error.message.empty());
  }
}

TEST(WrapperNames, TheProgramGetsTheBaseNameAndTheCommandThePath) {
  struct Case {
    std::string name;
    std::optional<std::string> base;
    std::string for_command;
  };
  // The two results differ on purpose. The base name drops the directories and the slashes at the
  // end, while the command gets the path as typed, with ./ put before a leading dash or plus so
  // that it is not read as an option. For -dir/memo.txt the dash is in the directory, so the base
  // name needs nothing but the path does.
  const std::vector<Case> cases = {
      {"memo.txt", "memo.txt", "memo.txt"},
      {"docs/memo.txt", "memo.txt", "docs/memo.txt"},
      {"/home/me/hdir/memo.txt", "memo.txt", "/home/me/hdir/memo.txt"},
      {"docs//", "docs", "docs//"},
      {"a/b/bat", "bat", "a/b/bat"},
      {"-dash.txt", "-dash.txt", "./-dash.txt"},
      {"-dir/memo.txt", "memo.txt", "./-dir/memo.txt"},
      // An editor takes a first argument "+..." for a command of its own.
      {"+!touch PWN;/README", "README", "./+!touch PWN;/README"},
      {"/abs/+x", "+x", "/abs/+x"},
      {"/", std::nullopt, "/"},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BaseName(c.name), c.base);
    EXPECT_EQ(NameForCommand(c.name), c.for_command);
  }
}

TEST(WrapperNames, TargetNameIsTheProgramsViewOfTheBaseName) {
  const HostCharset utf8 = HostCharset::Utf8();
  struct Case {
    std::string argument;
    std::optional<std::string> target;  // CP932
  };
  // The target is the name in upper case without its leading blanks and with one blank at the end;
  // a name that is empty or blank has no target. In the row with 0x81 the z is the second byte of
  // a double-byte character, not a letter, so it must stay in lower case.
  const std::vector<Case> cases = {
      {ProgramArgument("memo.txt"), "MEMO.TXT "},
      {ProgramArgument("  my memo.txt"), "MY MEMO.TXT "},
      {ProgramArgument(U8(u8"歛.txt")), Cp(u8"歛.TXT ")},
      // Invalid UTF-8 is kept byte for byte; a lead byte keeps its partner.
      {ProgramArgument("m\x81z"), "M\x81z "},
      {ProgramArgument("a\nb"), "A\nB "},
      {ProgramArgument(""), std::nullopt},
      {ProgramArgument("   "), std::nullopt},
      {ProgramArgument("/H"), "/H "},
  };
  for (const Case& c : cases) {
    // The argument may hold bytes that are not text, so the trace shows it in hex.
    SCOPED_TRACE(Hex(c.argument));
    EXPECT_EQ(TargetNameFor(c.argument, utf8), c.target);
  }
}

TEST(WrapperLaunchScript, OnlyTheCommandBlankTargetNameAndCrLfIsAccepted) {
  const std::string target = "MEMO.TXT ";
  struct Case {
    const char* label;
    std::string script;
    ScriptFault fault;
    std::string command;
  };
  // With a target of nine bytes and one blank before it, this is the longest command that still
  // fits. One more c must tip the result to kTooLong.
  const std::string longest(MaxLaunchLine() - target.size() - 1, 'c');
  // The script is compared with the one expected shape from both ends: CR LF last, the target with
  // its blank before that, then one blank, and the rest is the command. That is why catMEMO.TXT
  // fails on its name, and three blanks before the target leave a command that is blank.
  const std::vector<Case> cases = {
      {"the launch line", "cat MEMO.TXT \r\n", ScriptFault::kNone, "cat"},
      {"a command with blanks", "less -R -N MEMO.TXT \r\n", ScriptFault::kNone, "less -R -N"},
      {"the longest line", longest + " MEMO.TXT \r\n", ScriptFault::kNone, longest},
      {"one byte longer", longest + "c MEMO.TXT \r\n", ScriptFault::kTooLong, ""},
      {"no line end", "cat MEMO.TXT ", ScriptFault::kNoLineEnd, ""},
      {"LF alone", "cat MEMO.TXT \n", ScriptFault::kNoLineEnd, ""},
      {"empty", "", ScriptFault::kNoLineEnd, ""},
      {"LF-only configuration", "cat\n!OTHER!,file\n MEMO.TXT \r\n", ScriptFault::kMoreLines, ""},
      {"two lines", "touch X\r\ncat MEMO.TXT \r\n", ScriptFault::kMoreLines, ""},
      {"a CR inside", "cat\r MEMO.TXT \r\n", ScriptFault::kMoreLines, ""},
      {"another name", "cat NOTES.DOC \r\n", ScriptFault::kOtherName, ""},
      {"the name without its blank", "cat MEMO.TXT\r\n", ScriptFault::kOtherName, ""},
      {"the name glued to the command", "catMEMO.TXT \r\n", ScriptFault::kOtherName, ""},
      {"an empty command", " MEMO.TXT \r\n", ScriptFault::kNoCommand, ""},
      {"a blank command", "   MEMO.TXT \r\n", ScriptFault::kNoCommand, ""},
      {"not CP932", "cat\x81 MEMO.TXT \r\n", ScriptFault::kNotCp932, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptCheck check = CheckLaunchScript(c.script, target);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.command, c.command);
  }
  // A name with a line feed is named as the reason.
  EXPECT_EQ(CheckLaunchScript("cat A\nB \r\n", "A\nB ").fault, ScriptFault::kNameHoldsLineEnd);
}

TEST(WrapperQuoting, ShellWordsStandForTheBytesAndArePrintable) {
  const HostCharset utf8 = HostCharset::Utf8();
  const HostCharset sjis = HostCharset::ShiftJis();
  struct Case {
    const char* label;
    HostCharset charset;
    std::string bytes;
    std::string word;
  };
  // A word takes the simplest form that works: bare, in single quotes, or as a printf inside a
  // substitution when it holds control or invalid bytes. In the printf form a percent sign and a
  // backslash are doubled, since printf reads them itself, and other bytes become three octal
  // digits: C2 9B before 2J is \302\2332J, where the 2 after \233 is already text. The outer
  // double quotes keep the result one word.
  const std::vector<Case> cases = {
      {"plain", utf8, "docs/memo-1.txt", "docs/memo-1.txt"},
      {"leading dash", utf8, "./-dash.txt", "./-dash.txt"},
      {"empty", utf8, "", "''"},
      {"blank", utf8, "my memo.txt", "'my memo.txt'"},
      {"quote", utf8, "it's", "'it'\\''s'"},
      {"shell syntax", utf8, "a;b$(c)`d`|e>f", "'a;b$(c)`d`|e>f'"},
      {"Japanese", utf8, U8(u8"メモ.txt"), U8(u8"'メモ.txt'")},
      {"ESC", utf8, "\x1b[2Jx", "\"$(printf '\\033[2Jx')\""},
      {"OSC and BEL", utf8, "\x1b]0;t\x07", "\"$(printf '\\033]0;t\\007')\""},
      {"C1 CSI", utf8, "a\xc2\x9b" "2J", "\"$(printf 'a\\302\\2332J')\""},
      {"invalid UTF-8", utf8, "m\xff'%\\", "\"$(printf 'm\\377'\\''%%\\\\')\""},
      {"LF", utf8, "a\nb", "\"$(printf 'a\\012b')\""},
      {"Shift-JIS text", sjis, "\x83\x81\x83\x82", "'\x83\x81\x83\x82'"},
      {"Shift-JIS 0x5C second byte", sjis, "\x83\x5c\x1b", "\"$(printf '\\203\\134\\033')\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShellWord(c.bytes, c.charset), c.word);
    // The word is meant to be shown on a terminal, so whatever the bytes were, it must itself be
    // printable in the same character set.
    EXPECT_TRUE(IsPrintable(c.word, c.charset));
#ifndef _WIN32
    // sh reads the word back into exactly the bytes (where there is an sh:
    // the shell words are the Unix wrapper's).
    std::string line = "printf %s " + c.word;
    FILE* shell = popen(line.c_str(), "r");
    // Reading from a null stream would crash the test, so it stops here if no shell could be
    // started.
    ASSERT_NE(shell, nullptr);
    std::string got;
    char buffer[256];
    // The output is added by its count, not as a C string, and read until fread returns nothing,
    // so its length does not depend on the buffer.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) got.append(buffer, n);
    // pclose waits for the shell and gives its exit status; anything but 0 means that sh could not
    // read the word or that printf failed.
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(Hex(got), Hex(c.bytes));
#endif
  }
}

TEST(WrapperOutput, Cp932WithCrLfBecomesUtf8WithLf) {
  struct Case {
    const char* label;
    std::vector<std::string> chunks;
    std::string want;
  };
  // The first character takes two bytes in CP932, so cutting the string after one byte splits it
  // in the middle.
  const std::string memo = Cp(u8"実行します>cat MEMO.TXT ");
  // In the split case the converter must hold the lead byte until the next chunk, and then the CR
  // until it sees whether an LF follows. A lead byte before CR becomes one U+FFFD and does not
  // swallow the line end. Control bytes become their pictures, such as 0x1B as U+241B, but a tab
  // stays.
  const std::vector<Case> cases = {
      {"lines", {Cp(u8"[発見/MEMO]\r\n") + memo + "\r\n"},
       U8(u8"[発見/MEMO]\n実行します>cat MEMO.TXT \n")},
      // A character and a line end split between two reads.
      {"split", {memo.substr(0, 1), memo.substr(1) + "\r", "\n"},
       U8(u8"実行します>cat MEMO.TXT \n")},
      {"no final line end", {"HIT ANY"}, "HIT ANY"},
      {"a CR alone stays", {"a\rb\r\n"}, "a\rb\n"},
      {"invalid CP932", {"a\x81\r\n\xff\r\n"}, "a\xEF\xBF\xBD\n\xEF\xBF\xBD\n"},
      // What a name or a configuration holds reaches a pipe as text for a
      // person: no escape sequence, no bell.
      {"ESC, OSC and BEL as pictures", {"a\x1b]0;PWNED\x07\tb\x7f\r\n"},
       U8(u8"a\u241b]0;PWNED\u2407\tb\u2421\n")},
      {"a lead byte before ESC", {"\x81\x1b[2J\r\n"}, U8(u8"\ufffd\u241b[2J\n")},
      {"a control byte in the last line", {Cp(u8"表\x1b")}, U8(u8"表\u241b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The converter carries state from chunk to chunk, so each case starts with a new one.
    OutputConverter converter(HostCharset::Utf8());
    std::string got;
    for (const std::string& chunk : c.chunks) got += converter.Feed(chunk);
    // Finish gives out what is still held back when the output ends. The pieces are joined before
    // comparing, so the test does not fix which call returns which part.
    got += converter.Finish();
    EXPECT_EQ(got, c.want) << Hex(got);
  }
}

}  // namespace
}  // namespace zukira::wrapper
