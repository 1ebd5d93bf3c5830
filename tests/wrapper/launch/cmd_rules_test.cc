// The rules by which the Windows wrapper hands a command and a name to
// Windows: CommandLineToArgvW's quoting, the names that cmd.exe cannot be
// given, and how a configured command is found and started.
#include "wrapper/launch/cmd_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::wrapper {
namespace {

// CommandLineToArgvW's reading of one argument (after the program's name),
// as Windows documents it: 2n backslashes and a quote are n backslashes and
// a quote that opens or closes; 2n+1 and a quote are n and a literal quote;
// backslashes before anything else are themselves.
std::vector<std::string> SplitLikeWindows(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    // A blank or tab ends the argument only outside quotes, so the quoted flag lives across the
    // steps of this loop. A quote that is not closed runs to the end of the line.
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        // An odd run makes the quote literal, and half the run, rounded down, has been added
        // before it: three backslashes and a quote give one backslash and a quote. After an even
        // run the quote belongs to the syntax and is not added as a plain opening or closing mark.
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';  // "" inside quotes is a quote
          // This steps over the first quote of the pair and the shared step below over the second,
          // so the argument stays inside its quotes.
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // A run that no quote follows is kept whole, which is how the two backslashes that start a
        // share name survive.
        arg.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    // The argument is stored even when it is empty, because a pair of quotes with nothing inside
    // is an argument of its own. The row with the empty name depends on this.
    args.push_back(arg);
  }
  return args;
}

TEST(QuoteArgumentTest, TheSplitGivesBackEveryName) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  const Case cases[] = {
      {"memo.txt", R"("memo.txt")"},
      {"", R"("")"},
      {"my memo.txt", R"("my memo.txt")"},
      {"a\tb", "\"a\tb\""},
      {R"(say "hi".txt)", R"("say \"hi\".txt")"},
      {R"(dir\memo.txt)", R"("dir\memo.txt")"},
      {R"(dir\)", R"("dir\\")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(a\\"b)", R"("a\\\\\"b")"},
      {R"(\\server\share\)", R"("\\server\share\\")"},
      {"\"", R"("\"")"},
      {R"(a&b|c^d%OS%!x!<y>)", R"("a&b|c^d%OS%!x!<y>")"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\"\xE6\x97\xA5\xE6\x9C\xAC.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuoteArgument(c.name), c.quoted);
    // A program name goes in front because the reader follows the rules for the arguments after
    // it. The result must be exactly two arguments, so a name with blanks that fell apart would
    // fail here.
    EXPECT_EQ(SplitLikeWindows("prog " + QuoteArgument(c.name)),
              (std::vector<std::string>{"prog", c.name}));
  }
}

// The name will stand inside quotes, so ampersands, carets, bars and brackets pass. What is
// refused still acts there: a quote ends the quoting, a percent sign starts a variable, and a line
// end cuts the command.
TEST(CheckNameForCmdTest, RefusesWhatCmdReadsInsideQuotes) {
  struct Case {
    std::string name;
    CmdNameFault fault;
  };
  // The control characters from U+0080 to U+009F are two bytes in UTF-8, C2 and then 80 to 9F, so
  // C2 A0 and C3 85 must pass. A C2 as the last byte has no second byte to look at. The name with
  // a NUL is built with its length, or it would end at the NUL.
  const Case cases[] = {
      {"memo.txt", CmdNameFault::kNone},
      {"my memo & notes (1) ^ [x] ; , = ! ' ` ~ <a> |b|.txt", CmdNameFault::kNone},
      {"\xE3\x83\xA1\xE3\x83\xA2.txt", CmdNameFault::kNone},
      {"-dash.txt", CmdNameFault::kNone},
      {"say \"hi\".txt", CmdNameFault::kQuote},
      {"\"", CmdNameFault::kQuote},
      {"100%.txt", CmdNameFault::kPercent},
      {"%OS%.txt", CmdNameFault::kPercent},
      {"a\nb", CmdNameFault::kLineEnd},
      {"a\rb", CmdNameFault::kLineEnd},
      {"a\tb", CmdNameFault::kControl},
      {"a\x1b[31mb", CmdNameFault::kControl},
      {std::string("a\0b", 3), CmdNameFault::kControl},
      {"a\x7f", CmdNameFault::kControl},
      {"a\xC2\x80", CmdNameFault::kControl},      // U+0080
      {"a\xC2\x85" "b", CmdNameFault::kControl},  // U+0085, NEXT LINE
      {"a\xC2\x9F", CmdNameFault::kControl},      // U+009F
      {"\xC2\xA0\xC2", CmdNameFault::kNone},  // U+00A0, and a lone C2 at the end
      {"\xC3\x85.txt", CmdNameFault::kNone},      // U+00C5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckNameForCmd(c.name), c.fault);
  }
}

// With /s cmd.exe takes away the first and the last quote and leaves the rest, so the quotes
// around the name survive and protect its ampersand. /d skips the AutoRun commands, and /v:off
// keeps an exclamation mark in the name from being expanded.
TEST(InterpreterArgumentsTest, TheNameStandsInQuotesAfterTheCommand) {
  EXPECT_EQ(InterpreterArguments("type", "a & b.txt"), R"(/d /v:off /s /c "type "a & b.txt"")");
  EXPECT_EQ(InterpreterArguments(R"("C:\My Tools\view.bat" /x)", "m.txt"),
            R"(/d /v:off /s /c ""C:\My Tools\view.bat" /x "m.txt"")");
}

// start takes a first argument in quotes for the title of the window, so without the empty pair
// "my memo.txt" would become the title and no file would be opened. The word is matched whole and
// in any case, and its blanks, spelling and switches stay as written: "started" gets no title.
TEST(CommandForCmdTest, StartGetsAnEmptyTitle) {
  EXPECT_EQ(CommandForCmd("start"), R"(start "")");
  EXPECT_EQ(CommandForCmd("  START /min /wait"), R"(  START "" /min /wait)");
  EXPECT_EQ(CommandForCmd("type"), "type");
  EXPECT_EQ(CommandForCmd("started /x"), "started /x");
  EXPECT_EQ(InterpreterArguments(CommandForCmd("Start"), "my memo.txt"),
            R"(/d /v:off /s /c "Start "" "my memo.txt"")");
}

TEST(ProgramEnvironmentTest, ComspecInAnySpellingAndZukiraFromTheUsersDirectory) {
  for (const char* entry : {"COMSPEC=C:\\cmd.exe", "ComSpec=x", "comspec=", "cOmSpEc=a=b"}) {
    EXPECT_TRUE(IsComspecEntry(entry)) << entry;
  }
  // The variable's name must be the whole text before the first equals sign: a longer or shorter
  // name, a leading equals sign, an entry without one, or the word inside a value do not count.
  for (const char* entry : {"COMSPECX=x", "COMSPEC", "=COMSPEC=x", "COMSPE=x", "PATH=COMSPEC="}) {
    EXPECT_FALSE(IsComspecEntry(entry)) << entry;
  }
  struct Case {
    std::string value, user_dir, full;
  };
  // A relative value is joined to the user's directory with one backslash, and none is added after
  // C:\, which ends in one. The prefix C: is dropped before joining even when that directory is on
  // D:, so C:cfg with D:\work gives D:\work\cfg. Steps such as .. are kept, not worked out.
  const Case cases[] = {
      {"cfg", "D:\\work", "D:\\work\\cfg"},
      {"C:cfg", "D:\\work", "D:\\work\\cfg"},
      {"c:..\\cfg", "C:\\a\\b", "C:\\a\\b\\..\\cfg"},
      {"cfg", "C:\\", "C:\\cfg"},
      {"C:", "D:\\work", "D:\\work"},
      {"\xE8\xA8\xAD\xE5\xAE\x9A", "C:\\w", "C:\\w\\\xE8\xA8\xAD\xE5\xAE\x9A"},
      // From a root, or on another drive (whose current directory is its
      // root): the same place from every directory.
      {"\\cfg", "D:\\work", "\\cfg"},
      {"/cfg", "D:\\work", "/cfg"},
      {"C:\\cfg", "D:\\work", "C:\\cfg"},
      {"A:", "D:\\work", "A:"},
      {"a:sub", "D:\\work", "a:sub"},
      {"", "D:\\work", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZukiraFromDirectory(c.value, c.user_dir), c.full) << c.value;
  }
}

// The whole word must match, whatever its case. more and find are programs of their own in
// Windows, and type.exe names a file, so these have to go through the search for a program
// instead.
TEST(IsCmdBuiltInTest, KnowsTheBuiltInsInAnyCase) {
  for (const char* word : {"type", "TYPE", "Start", "dir", "echo", "copy", "mklink", "vol"}) {
    EXPECT_TRUE(IsCmdBuiltIn(word)) << word;
  }
  for (const char* word : {"notepad", "types", "typ", "more", "find", "", "type.exe"}) {
    EXPECT_FALSE(IsCmdBuiltIn(word)) << word;
  }
}

// The first word loses its quotes, while the rest keeps its leading blank and its double blanks,
// so the two can be joined again without changing the user's switches. An opening quote without a
// partner takes everything to the end as the first word.
TEST(SplitCommandTest, FirstWordAndTheRestAsWritten) {
  struct Case {
    std::string command, first, rest;
  };
  const Case cases[] = {
      {"type", "type", ""},
      {"  view /a  /b", "view", " /a  /b"},
      {"\"C:\\My Tools\\view.exe\" -x", "C:\\My Tools\\view.exe", " -x"},
      {"\"C:\\open", "C:\\open", ""},
      {"", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CommandWords words = SplitCommand(c.command);
    EXPECT_EQ(words.first, c.first);
    EXPECT_EQ(words.rest, c.rest);
  }
}

TEST(CommandSearchTest, PathExtAndCandidates) {
  EXPECT_EQ(PathExtensions(std::nullopt),
            (std::vector<std::string>{".COM", ".EXE", ".BAT", ".CMD"}));
  // An empty variable counts as one that is not set; otherwise a command without an extension
  // would have no candidates. Empty pieces between semicolons are dropped too.
  EXPECT_EQ(PathExtensions(std::string("")), PathExtensions(std::nullopt));
  EXPECT_EQ(PathExtensions(std::string(".EXE;;.PY;")),
            (std::vector<std::string>{".EXE", ".PY"}));
  // The order of this list is the order in which the names are to be tried. A name that already
  // ends in a listed extension, compared without case, stands alone; .tool is not in the list, so
  // my.tool gets each extension added.
  const std::vector<std::string> ext = {".COM", ".EXE", ".BAT"};
  EXPECT_EQ(CandidateNames("view", ext),
            (std::vector<std::string>{"view.COM", "view.EXE", "view.BAT"}));
  EXPECT_EQ(CandidateNames("view.exe", ext), (std::vector<std::string>{"view.exe"}));
  EXPECT_EQ(CandidateNames("my.tool", ext),
            (std::vector<std::string>{"my.tool.COM", "my.tool.EXE", "my.tool.BAT"}));
  // A drive letter counts as a directory part too, although C:view holds no separator.
  EXPECT_TRUE(HasDirectoryPart("bin\\view"));
  EXPECT_TRUE(HasDirectoryPart("bin/view"));
  EXPECT_TRUE(HasDirectoryPart("C:view"));
  EXPECT_FALSE(HasDirectoryPart("view.exe"));
}

// Batch files need cmd.exe, while .exe and .com files can be started directly. The extension is
// looked for in the last part of the path, so a directory called bin.exe does not make the file
// view a program.
TEST(RouteForTest, ByTheExtensionOfTheFoundFile) {
  EXPECT_EQ(RouteFor("C:\\bin\\view.exe"), Route::kProgram);
  EXPECT_EQ(RouteFor("C:\\bin\\VIEW.COM"), Route::kProgram);
  EXPECT_EQ(RouteFor("C:\\bin\\view.Bat"), Route::kInterpreter);
  EXPECT_EQ(RouteFor("C:\\bin\\view.cmd"), Route::kInterpreter);
  EXPECT_EQ(RouteFor("C:\\bin\\view.vbs"), Route::kNone);
  EXPECT_EQ(RouteFor("C:\\bin.exe\\view"), Route::kNone);
  // A name that begins with its only period has no extension.
  EXPECT_EQ(RouteFor("C:\\bin\\.bat"), Route::kNone);
}

TEST(WindowsNamesTest, BaseNameAndTheNameForTheCommand) {
  struct Case {
    std::string path;
    std::optional<std::string> base;
  };
  const Case cases[] = {
      {"memo.txt", "memo.txt"},        {"docs\\memo.txt", "memo.txt"},
      {"docs/memo.txt", "memo.txt"},   {"C:\\a\\b\\", "b"},
      {"C:memo.txt", "memo.txt"},      {"C:", std::nullopt},
      {"\\", std::nullopt},            {"", std::nullopt},
      {"a b\\c d", "c d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WindowsBaseName(c.path), c.base);
  }
  // Nothing that a command reads as an option or a switch: "-" and "+"
  // get ".\", one separator the root of the current drive; a share stays.
  const std::pair<std::string, std::string> names[] = {
      {"-dash.txt", R"(.\-dash.txt)"},      {"+5", R"(.\+5)"},
      {"/tmp/memo.txt", "C:/tmp/memo.txt"}, {R"(\x)", R"(C:\x)"},
      {"/?", "C:/?"},                       {"//server/share/m", "//server/share/m"},
      {R"(\\server\s)", R"(\\server\s)"},   {R"(/\x)", R"(/\x)"},
      {R"(docs\-m.txt)", R"(docs\-m.txt)"}, {"memo.txt", "memo.txt"},
      {"C:-x", "C:-x"},                     {"a+b", "a+b"},
  };
  for (const auto& [name, argument] : names) {
    EXPECT_EQ(WindowsNameForCommand(name, "C:"), argument) << name;
  }
  // The root need not be a drive letter: a current directory on a share has the share as its root,
  // and it is put before the name in the same way.
  EXPECT_EQ(WindowsNameForCommand(R"(\x)", R"(\\server\share)"), R"(\\server\share\x)");
}

TEST(CmdItselfTest, TheCommandAfterItsSwitchAndTheNameInOneMorePairOfQuotes) {
  struct Case {
    std::string rest, line;
  };
  // The search for the switch stops at the first word that is no switch, so the /c after echo is
  // plain text. Where /c, /k or /r is found, the blanks after it are dropped and the command and
  // the quoted name go into one outer pair: " /k  dir" ends as /k "dir "a&b.txt"". The command may
  // also follow its switch without a blank.
  const Case cases[] = {
      {" /c echo", R"( /c "echo "a&b.txt"")"},
      {" /d /C type", R"( /d /C "type "a&b.txt"")"},
      // A command that begins with a quote keeps it: cmd.exe takes away the
      // pair around it, not the quote after the name.
      {R"( /c "C:\My Tools\view.bat" /x)", R"( /c ""C:\My Tools\view.bat" /x "a&b.txt"")"},
      {R"( /s /c "type")", R"( /s /c ""type" "a&b.txt"")"},
      {R"( /c"x.bat")", R"( /c ""x.bat" "a&b.txt"")"},
      {" /e:on /k  dir", R"( /e:on /k "dir "a&b.txt"")"},
      {" /r", R"( /r " "a&b.txt"")"},
      // No command switch: cmd.exe takes no command, and the name ends the line.
      {"", R"( "a&b.txt")"},
      {" /d", R"( /d "a&b.txt")"},
      {" echo /c", R"( echo /c "a&b.txt")"},
  };
  for (const Case& c : cases) EXPECT_EQ(CmdItselfArguments(c.rest, "a&b.txt"), c.line) << c.rest;
  for (const char* word : {"%COMSPEC%", "%comspec%", "%ComSpec%"}) {
    EXPECT_TRUE(IsComspecVariable(word)) << word;
  }
  for (const char* word : {"COMSPEC", "%COMSPEC", "%COMSPEC%x", "cmd"}) {
    EXPECT_FALSE(IsComspecVariable(word)) << word;
  }
  // Its cmd.exe may expand "!" as the registry says.
  EXPECT_EQ(CheckNameForCmd("a!OS!b.txt"), CmdNameFault::kNone);
  // The second argument asks for the stricter check. The line that InterpreterArguments builds
  // turns this expansion off with /v:off, but CmdItselfArguments adds no such switch to the user's
  // own.
  EXPECT_EQ(CheckNameForCmd("a!OS!b.txt", true), CmdNameFault::kExclamation);
  EXPECT_EQ(CheckNameForCmd("100%!.txt", true), CmdNameFault::kPercent);
  EXPECT_EQ(CheckNameForCmd("memo (1).txt", true), CmdNameFault::kNone);
}

TEST(LineForCmdPromptTest, CaretsBeforeSyntaxOutsideQuotes) {
  struct Case {
    std::string line, typed;
  };
  // A caret escapes only outside quotes; inside them it would be an ordinary character and change
  // the argument. In the second row the quote before type opens and the one before a closes again,
  // so the ampersand is outside for cmd.exe and needs its caret.
  const Case cases[] = {
      {R"("C:\argv.exe" a&echo INJ "zz")", R"("C:\argv.exe" a^&echo INJ "zz")"},
      {R"("C:\cmd.exe" /d /v:off /s /c "type "a&b.txt"")",
       R"("C:\cmd.exe" /d /v:off /s /c "type "a^&b.txt"")"},
      {R"("x.exe" -p 50% (a|b) <i >o ^x "a&|<>^()%")",
       R"("x.exe" -p 50^% ^(a^|b^) ^<i ^>o ^^x "a&|<>^()%")"},
      // A quote that CommandLineToArgvW reads as escaped still opens or
      // closes for cmd.exe.
      {R"("x.exe" "a\"&calc&\"b")", R"("x.exe" "a\"^&calc^&\"b")"},
      {"plain words", "plain words"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineForCmdPrompt(c.line), c.typed) << c.line;
}

TEST(WithHelpSwitchTest, SlashQuestionMarkWhereAnOptionMayStand) {
  using Args = std::vector<std::string>;
  // The switch is translated only while options are still being read. After a name, after -- or
  // after --check, which may take a file, it is left alone, and /x counts as a name.
  const std::pair<Args, Args> cases[] = {
      {{"/?"}, {"--help"}},
      {{"-q", "/?"}, {"-q", "--help"}},
      {{"memo.txt", "/?"}, {"memo.txt", "/?"}},
      {{"--", "/?"}, {"--", "/?"}},
      {{"--check", "/?"}, {"--check", "/?"}},
      {{"/x", "/?"}, {"/x", "/?"}},
      {{}, {}},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(WithHelpSwitch(args), want);
}

TEST(ExpandPatternTest, EachMatchAfterThePatternsDirectoryInNameOrder) {
  // This stands in for the directory search: it ignores the pattern and returns bare names, so the
  // directory in the results must come from the pattern itself.
  auto finds = [](std::vector<std::string> names) {
    return [names](std::string_view) { return names; };
  };
  // The names are given out of order to show the sorting, which goes by byte value: the dash
  // (0x2D) comes before A (0x41), and A before b (0x62). The entries . and .. are left out.
  EXPECT_EQ(ExpandPattern("*.txt", finds({"b.txt", ".", "A.txt", "..", "-c.txt"})),
            (std::vector<std::string>{"-c.txt", "A.txt", "b.txt"}));
  EXPECT_EQ(ExpandPattern(R"(docs\m?.txt)", finds({"m2.txt", "m1.txt"})),
            (std::vector<std::string>{R"(docs\m1.txt)", R"(docs\m2.txt)"}));
  EXPECT_EQ(ExpandPattern("C:*.cfg", finds({"z.cfg"})), (std::vector<std::string>{"C:z.cfg"}));
  EXPECT_EQ(ExpandPattern("d/x/*", finds({"\xE3\x83\xA1", "a"})),
            (std::vector<std::string>{"d/x/a", "d/x/\xE3\x83\xA1"}));
  // No match: the pattern as typed.
  EXPECT_EQ(ExpandPattern("*.none", finds({})), (std::vector<std::string>{"*.none"}));
  // Once . and .. are left out nothing remains, and that counts as no match.
  EXPECT_EQ(ExpandPattern("*", finds({".", ".."})), (std::vector<std::string>{"*"}));
  EXPECT_TRUE(HasWildcard("*.txt"));
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_FALSE(HasWildcard("[a].txt"));
}

}  // namespace
}  // namespace zukira::wrapper
