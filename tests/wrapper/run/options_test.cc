// The wrapper's command line: its options, then one name for each run.
#include "wrapper/run/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zukira::wrapper {
namespace {

// Each row is one command line the parser must accept, with the invocation expected from it. The
// pause setting is not compared here; the pause test further down covers it.
TEST(WrapperArguments, OptionsComeFirstAndEachRemainingArgumentIsOneName) {
  using Names = std::vector<std::string>;
  struct Case {
    // The rows fill these fields by position, and the three flags stand side by side as dry_run,
    // quiet, raw. A swapped pair would still compile: -n with --raw has to read true, false, true.
    std::vector<std::string> args;
    Mode mode;
    bool dry_run;
    bool quiet;
    bool raw;
    // An empty list means no name was given, while a list holding one empty string means an empty
    // name was given. The rows for no arguments and for "" keep the two apart.
    Names names;
    // No value means --check came without a file; an empty string means a file was given and is
    // empty, as in "--check=". The optional compares these as different.
    std::optional<std::string> check_file;
  };
  // --check takes the argument after it as its file even when that begins with a dash, so "--check
  // -q" expects the file "-q" and quiet false, while "-q --check" expects quiet true and no file.
  // A "--" in between is skipped: "--check -- -odd.cfg" expects "-odd.cfg".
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
      // getopt's conventions: short options bundled, long ones by any
      // unique beginning, and a value after "=".
      {{"-qn", "memo.txt"}, Mode::kRun, true, true, false, {"memo.txt"}, {}},
      {{"-nq", "--", "-x.txt"}, Mode::kRun, true, true, false, {"-x.txt"}, {}},
      {{"--qu", "--dr", "--ra", "memo.txt"}, Mode::kRun, true, true, true, {"memo.txt"}, {}},
      {{"-q", "memo.txt", "-x.txt"}, Mode::kRun, false, true, false, {"memo.txt", "-x.txt"}, {}},
      {{"--ch=my.cfg"}, Mode::kCheck, false, false, false, {}, "my.cfg"},
      {{"--check", "-odd.cfg"}, Mode::kCheck, false, false, false, {}, "-odd.cfg"},
      {{"--check", "-q"}, Mode::kCheck, false, false, false, {}, "-q"},
      {{"--check="}, Mode::kCheck, false, false, false, {}, ""},
      {{"--v"}, Mode::kVersion, false, false, false, {}, {}},
      // -q goes with every mode.
      {{"-q", "--check"}, Mode::kCheck, false, true, false, {}, {}},
      {{"-q", "--check", "my.cfg"}, Mode::kCheck, false, true, false, {}, "my.cfg"},
      {{"-q", "--init"}, Mode::kInit, false, true, false, {}, {}},
      {{"--edit", "-q"}, Mode::kEdit, false, true, false, {}, {}},
      {{"-q", "--version"}, Mode::kVersion, false, true, false, {}, {}},
      {{"-qh"}, Mode::kHelp, false, true, false, {}, {}},
      {{"-q", "--raw", "--dos-help"}, Mode::kDosHelp, false, true, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParsedArguments parsed = ParseArguments(c.args);
    // This has to be fatal, because the lines below dereference the optional. A refused row
    // therefore ends the whole test, with the parser's message in the output.
    ASSERT_TRUE(parsed.invocation) << parsed.error.message;
    EXPECT_EQ(parsed.invocation->mode, c.mode);
    EXPECT_EQ(parsed.invocation->dry_run, c.dry_run);
    EXPECT_EQ(parsed.invocation->quiet, c.quiet);
    EXPECT_EQ(parsed.invocation->raw, c.raw);
    EXPECT_EQ(parsed.invocation->names, c.names);
    EXPECT_EQ(parsed.invocation->check_file, c.check_file);
  }
}

// Each row must give no invocation and an error whose detail is the piece at fault, which is not
// always the argument as typed.
TEST(WrapperArguments, WrongUsesAreRefusedWithTheArgumentNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string detail;
  };
  // A bundle is taken apart, so "-qx" blames "-x"; a shortened name is given in full, so "--he"
  // blames "--help"; an unknown option loses its value, so "--nosuch=1" blames "--nosuch". A bad
  // value is itself the detail, as "never" is for --pause. Where a mode meets something it does
  // not go with, the mode is named, whichever came first; of the two modes in the last row, it is
  // the later.
  const std::vector<Case> cases = {
      {{"-x", "memo.txt"}, "-x"},
      {{"-qx", "memo.txt"}, "-x"},
      {{"--dry-runs"}, "--dry-runs"},
      {{"--nosuch=1", "memo.txt"}, "--nosuch"},
      {{"-nh"}, "-h"},
      {{"--pause=never", "memo.txt"}, "never"},
      {{"--pause", "--init"}, "--init"},
      {{"--init", "--pause"}, "--init"},
      {{"-n", "--he"}, "--help"},
      {{"--quiet=yes", "memo.txt"}, "--quiet"},
      {{"--qu=yes", "memo.txt"}, "--quiet"},
      {{"--check", "a.cfg", "b.cfg"}, "--check"},
      {{"--check=a.cfg", "b.cfg"}, "--check"},
      {{"-n", "--check"}, "--check"},
      {{"--init", "memo.txt"}, "--init"},
      {{"--raw", "--init"}, "--init"},
      {{"--help", "memo.txt"}, "--help"},
      {{"-n", "--version"}, "--version"},
      {{"--edit", "--init"}, "--init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParsedArguments parsed = ParseArguments(c.args);
    EXPECT_FALSE(parsed.invocation);
    EXPECT_EQ(parsed.error.detail, c.detail);
    // Only the presence of a message is checked, so its wording can change without touching this
    // table.
    EXPECT_FALSE(parsed.error.message.empty());
  }
}

TEST(WrapperArguments, ALongOptionRefusedNamesWhatIsWrongWithIt) {
  struct Case {
    std::vector<std::string> args;
    std::string detail;
    // The candidates as one text, joined by a comma and a blank; empty when the beginning fits a
    // single option.
    std::string more;
  };
  // The value is cut off before the name is matched, so "--d" and "--d=x" expect the same error.
  // An equals sign with nothing after it still counts as a value: "--help=" is refused, though
  // "--check=" is accepted above.
  const std::vector<Case> cases = {
      // A beginning of several: each of them named.
      {{"--d", "memo.txt"}, "--d", "--dos-help, --dry-run"},
      {{"--d=x"}, "--d", "--dos-help, --dry-run"},
      // A beginning of one that takes no value: the value is what is wrong.
      {{"--e=x"}, "--edit", ""},
      {{"--help="}, "--help", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParsedArguments parsed = ParseArguments(c.args);
    ASSERT_FALSE(parsed.invocation);
    EXPECT_EQ(parsed.error.detail, c.detail);
    EXPECT_EQ(parsed.error.more, c.more);
  }
}

TEST(WrapperArguments, PauseTakesWhenAfterAnEqualsSign) {
  struct Case {
    std::vector<std::string> args;
    // kNever is what leaving the option out gives, and a bare --pause means kError. The word never
    // is no accepted value: the table of wrong uses refuses it.
    PauseWhen pause;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {{"memo.txt"}, PauseWhen::kNever, {"memo.txt"}},
      {{"--pause", "--", "memo.txt"}, PauseWhen::kError, {"memo.txt"}},
      {{"--pause=error", "memo.txt"}, PauseWhen::kError, {"memo.txt"}},
      {{"--pa=always", "-q", "memo.txt"}, PauseWhen::kAlways, {"memo.txt"}},
      // A separate argument is a name, never the value.
      {{"--pause", "always"}, PauseWhen::kError, {"always"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParsedArguments parsed = ParseArguments(c.args);
    ASSERT_TRUE(parsed.invocation) << parsed.error.message;
    EXPECT_EQ(parsed.invocation->pause, c.pause);
    EXPECT_EQ(parsed.invocation->names, c.names);
  }
}

// The quiet option is the exception: the first table accepts "--edit -q".
TEST(EditArguments, EditTakesNoNameAndNoOtherOption) {
  ParsedArguments edit = ParseArguments({"--edit"});
  ASSERT_TRUE(edit.invocation);
  EXPECT_EQ(edit.invocation->mode, Mode::kEdit);
  EXPECT_TRUE(edit.invocation->names.empty());
  // The first list spells out its type because the loop's element type is deduced from it; the
  // bare lists after it then convert to the same type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--edit", "memo.txt"}, {"-n", "--edit"}, {"--edit", "--raw"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ParsedArguments parsed = ParseArguments(args);
    EXPECT_FALSE(parsed.invocation);
    // The detail is --edit whether it stands first or last, and whether a name or another option
    // is in its way.
    EXPECT_EQ(parsed.error.detail, "--edit");
  }
}

}  // namespace
}  // namespace zukira::wrapper
