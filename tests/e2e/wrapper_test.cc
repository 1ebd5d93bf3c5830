// The wrapper that users type, end to end: it starts the program on the base
// name in a directory of the run's own, then runs the command that this run's
// launch script names on the path as typed, or nothing; its exit status, its
// dry run, the program's screen on standard error, and its messages.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::Cp;
using test::FoundLine;
using test::HelpScreen;
using test::Hex;
using test::LaunchLine;
using test::Lines;
using test::MissingNameRefusal;
using test::Readable;

const std::string kUsage =
    "usage: zukira [-nq] [--raw] [--pause[=WHEN]] [--] NAME...\n"
    "       zukira [-q] {--check [FILE] | --edit | --init}\n"
    "       zukira -h | --help | --version | --dos-help\n";
const std::string kSeeTheReport = "zukira: no command was run; see the report above\n";

std::string Executable(const TempDir& dir, std::string_view name, const std::string& body) {
  std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

// The program's output as the wrapper converts it: UTF-8 with LF line ends.
std::string Converted(const std::string& cp932) {
  std::string utf8 = Readable(cp932);
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

// A scratch tree: work/ (the current directory), cfg/ (ZUKIRA), tmp/
// (TMPDIR, where the runs make their own directories), and a command
// bin/record that records each call as one line, each argument in brackets,
// then prints "recorded". Every run has its standard input closed. Standard
// error is split: the program's screen, then the wrapper's own lines (from
// the first that begins with "zukira: " or "usage: ").
class WrapperRun {
 public:
  WrapperRun() {
    calls_ = dir_ / "calls.txt";
    recorder_ = Executable(dir_, "bin/record",
                           "{ printf 'call'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                           "echo; } >> '" + calls_ + "'\necho recorded\n");
    dir_.Mkdir("work");
    dir_.Mkdir("cfg");
    dir_.Mkdir("tmp");
    options_.program = ZUKIRA_WRAPPER;
    options_.env = BaseEnv(dir_.path());
    options_.env["ZUKIRA"] = dir_ / "cfg";
    options_.env["TMPDIR"] = dir_ / "tmp";
    options_.cwd = dir_ / "work";
    options_.stdin_closed = true;
    options_.timeout_ms = 5000;
  }

  const TempDir& dir() const { return dir_; }
  const std::string& recorder() const { return recorder_; }
  Options& options() { return options_; }
  std::string work(std::string_view name) const { return dir_ / "work/" + std::string(name); }

  // ZUKIRA.CFG from its lines, in CP932 with CR LF; or its bytes as given.
  void Config(std::initializer_list<std::string> lines) const { ConfigBytes(Lines(lines)); }
  void ConfigBytes(const std::string& bytes) const { dir_.Write("cfg/ZUKIRA.CFG", bytes); }

  Result Run(std::vector<std::string> args) {
    options_.args = std::move(args);
    Result result = RunPiped(options_);
    EXPECT_FALSE(result.timed_out) << "the run did not end with its standard input closed";
    std::size_t said = std::string::npos;
    for (std::string_view mark : {"zukira: ", "usage: "}) {
      std::size_t at = result.err.starts_with(mark) ? 0 : result.err.find("\n" + std::string(mark));
      if (at != std::string::npos && at != 0) ++at;
      said = std::min(said, at);
    }
    screen_ = result.err.substr(0, std::min(said, result.err.size()));
    result.err.erase(0, screen_.size());
    EXPECT_EQ(LeftIn(dir_ / "tmp"), std::vector<std::string>{}) << "a run directory was left behind";
    return result;
  }
  // The program's screen of the last run, as it reached standard error.
  const std::string& Screen() const { return screen_; }

  std::string Calls() const { return ReadFile(calls_).value_or(""); }
  // The record of one call with these arguments.
  static std::string Call(const std::string& argument) { return "call [" + argument + "]\n"; }

  // Every file in the scratch tree, to see that nothing unexpected appeared
  // (but the runs' stamp in tmp/).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (entry.path().filename() == SweepStamp()) continue;
      names.push_back(entry.path().lexically_relative(dir_.path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TempDir dir_;
  std::string calls_;
  std::string recorder_;
  Options options_;
  std::string screen_;
};

// The files before a run, with the record of calls when a command ran.
std::vector<std::string> FilesAfter(std::vector<std::string> before, bool called) {
  if (called && std::find(before.begin(), before.end(), "calls.txt") == before.end()) {
    before.push_back("calls.txt");
    std::sort(before.begin(), before.end());
  }
  return before;
}

TEST(Wrapper, TheEntryForTheBaseNameRunsOnThePathAsTyped) {
  struct Case {
    std::vector<std::string> args;  // "@" stands for the current directory
    std::string path;               // as the command must get it
    std::string target;             // the program's view of the base name
  };
  const std::vector<Case> cases = {
      {{"memo.txt"}, "memo.txt", "MEMO.TXT "},
      {{"docs/memo.txt"}, "docs/memo.txt", "MEMO.TXT "},
      // A directory whose name holds /h or /bat asks for nothing.
      {{"@/hdir/bat/memo.txt"}, "@/hdir/bat/memo.txt", "MEMO.TXT "},
      {{"memo book.txt"}, "memo book.txt", "MEMO BOOK.TXT "},
      {{"--", "-memo.txt"}, "./-memo.txt", "-MEMO.TXT "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WrapperRun run;
    auto expand = [&](std::string text) {
      return text.starts_with("@") ? run.work("") + text.substr(2) : text;
    };
    run.Config({"README,false", "MEMO," + run.recorder(), "-MEMO," + run.recorder(),
                "!OTHER!,false"});
    std::vector<std::string> args = {"--raw"};
    for (const std::string& a : c.args) args.push_back(expand(a));
    auto before = run.Files();
    Result result = run.Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(run.Calls(), WrapperRun::Call(expand(c.path)));
    std::string head = c.target[0] == '-' ? "-MEMO" : "MEMO";
    std::string shown = FoundLine(head) + LaunchLine(run.recorder() + " " + c.target);
    // Standard output is the command's alone; the screen went to standard
    // error.
    EXPECT_EQ(result.out, "recorded\n");
    EXPECT_TRUE(run.Screen().ends_with(shown)) << Readable(run.Screen());
    // The launch script was written and read in the run's own directory:
    // nothing appeared in the user's.
    EXPECT_EQ(run.Files(), FilesAfter(before, true));
  }
}

TEST(Wrapper, ExitStatusSaysWhatHappened) {
  struct Case {
    const char* label;
    std::function<void(WrapperRun&)> set_up;
    std::vector<std::string> args;
    int status;
    // Standard error, exactly; for a message of sh, a text that it holds.
    std::function<std::string(const WrapperRun&)> err;
    bool script_written;  // this run's program wrote a launch script
    bool err_from_sh = false;
    std::string out = {};  // standard output, where it is the test
  };
  auto none = [](const WrapperRun&) { return std::string(); };
  auto fixed = [](std::string text) { return [text](const WrapperRun&) { return text; }; };
  const std::vector<Case> cases = {
      {"the command's own status",
       [](WrapperRun& r) { r.Config({"MEMO," + Executable(r.dir(), "bin/fail7", "exit 7\n")}); },
       {"memo.txt"}, 7, none, true},
      {"help", [](WrapperRun& r) { r.Config({"!OTHER!," + r.recorder()}); }, {"--help"}, 0, none,
       false},
      {"an unknown option", [](WrapperRun& r) { r.Config({"!OTHER!," + r.recorder()}); },
       {"-x", "memo.txt"}, 2, fixed("zukira: unknown option -x\n" + kUsage), false},
      {"no name", [](WrapperRun& r) { r.Config({"!OTHER!," + r.recorder()}); }, {}, 2,
       fixed("zukira: no file name given\n" + kUsage), false},
      {"a path with no name", [](WrapperRun& r) { r.Config({"!OTHER!," + r.recorder()}); },
       {"//"}, 2, fixed("zukira: // holds no file name\n" + kUsage), false},
      {"no ZUKIRA.CFG in the ZUKIRA directory", [](WrapperRun&) {}, {"memo.txt"}, 125,
       [](const WrapperRun& r) {
         return "zukira: no ZUKIRA.CFG in " + (r.dir() / "cfg") + " (ZUKIRA=" + (r.dir() / "cfg") +
                ")\n";
       },
       false},
      {"nothing on drive A:", [](WrapperRun& r) { r.options().env.erase("ZUKIRA"); },
       {"memo.txt"}, 125,
       [](const WrapperRun& r) {
         return "zukira: no ZUKIRA.CFG in " + (r.dir() / ".config/zukira") +
                " (drive A:); `zukira --init` copies the example configuration there\n";
       },
       false},
      {"no ZUKIRA directory",
       [](WrapperRun& r) { r.options().env["ZUKIRA"] = r.dir() / "no-such-dir"; }, {"memo.txt"},
       125,
       [](const WrapperRun& r) {
         return "zukira: the directory for ZUKIRA.CFG does not exist (ZUKIRA=" +
                (r.dir() / "no-such-dir") + ")\n";
       },
       false},
      {"ZUKIRA=B:\\ with drive B: unmapped", [](WrapperRun& r) { r.options().env["ZUKIRA"] = "B:\\"; },
       {"memo.txt"}, 125,
       fixed("zukira: ZUKIRA=B:\\ is on drive B:, which does not exist (ZUKIRA_DRIVE_B maps it "
             "to a host directory)\n"),
       false},
      {"no entry takes the name", [](WrapperRun& r) { r.Config({"README," + r.recorder()}); },
       {"memo.txt"}, 125, fixed("zukira: no entry of ZUKIRA.CFG takes MEMO.TXT\n"), false},
      {"the walk ends at an empty head",
       [](WrapperRun& r) { r.Config({",cat", "!OTHER!," + r.recorder()}); }, {"docs/memo.txt"},
       125,
       fixed("zukira: no entry of ZUKIRA.CFG takes MEMO.TXT; `zukira --check` tells more\n"),
       false},
      {"no entry at all", [](WrapperRun& r) { r.Config({"' a comment alone"}); }, {"memo.txt"},
       125, fixed("zukira: ZUKIRA.CFG holds no entry; `zukira --check` tells why\n"), false},
      {"the launch line is too long: refused before the program starts",
       [](WrapperRun& r) { r.Config({"MEMO," + std::string(110, 'x')}); }, {"memo.txt"}, 125,
       fixed("zukira: the command " + std::string(110, 'x') +
             " and the name memo.txt make a launch line of 120 bytes, and it holds at most "
             "106; no command was run\n"),
       false},
      {"a stop of the program: no interpreter",
       [](WrapperRun& r) {
         r.Config({"MEMO,cat"});
         r.options().program =
             WrapperBeside(r.dir(), "bin2", ProgramWithComspec(r.dir() / "no-such-interpreter"));
       },
       {"memo.txt"}, 125, fixed(kSeeTheReport), false},
      {"a command that is not CP932 text",
       [](WrapperRun& r) { r.ConfigBytes("MEMO,cat\x80\r\n"); }, {"memo.txt"}, 125,
       fixed("zukira: the command in the launch script is not valid CP932 text\n"), true},
      {"an entry with an empty command", [](WrapperRun& r) { r.Config({"MEMO,"}); },
       {"memo.txt"}, 125, fixed("zukira: the entry for this name has an empty command\n"), true},
      {"a command that is not on PATH",
       [](WrapperRun& r) { r.Config({"MEMO,zukira-test-no-such-command"}); }, {"memo.txt"}, 127,
       fixed("zukira: the command \"zukira-test-no-such-command\" of the entry \"MEMO\" "
             "(ZUKIRA.CFG line 1) is not on PATH\n"),
       true},
      {"a command path that sh does not find",
       [](WrapperRun& r) { r.Config({"MEMO," + (r.dir() / "bin/no-such-command")}); },
       {"memo.txt"}, 127, [](const WrapperRun& r) { return r.dir() / "bin/no-such-command"; },
       true, true},
      // An old configuration's slips, which --check names: the run is as
      // sh makes it.
      {"a lower-case type runs sh's built-in, which never shows the file",
       [](WrapperRun& r) {
         r.Config({"MEMO,type"});
         r.dir().Write("work/memo.txt", "a memo\n");
       },
       {"memo.txt"}, 127, none, true, false, "memo.txt: not found\n"},
      {"a DOS path: sh takes its backslashes for escapes",
       [](WrapperRun& r) { r.Config({"MEMO,A:\\BIN\\MIEL.EXE"}); }, {"memo.txt"}, 127,
       fixed("A:BINMIEL.EXE"), true, true},
      {"a DOS command with its switch", [](WrapperRun& r) { r.Config({"MEMO,XCOPY /S"}); },
       {"memo.txt"}, 127,
       fixed("zukira: the command \"XCOPY\" of the entry \"MEMO\" (ZUKIRA.CFG line 1) is not "
             "on PATH\nzukira: XCOPY is an MS-DOS command; on this host cp -r does its job\n"),
       true},
      {"a full-width comma: no entry takes the name",
       [](WrapperRun& r) { r.Config({Cp(u8"MEMO，cat"), "README," + r.recorder()}); },
       {"memo.txt"}, 125,
       fixed("zukira: no entry of ZUKIRA.CFG takes MEMO.TXT; `zukira --check` tells more\n"),
       false},
      {"a head that ends in a full-width blank: no entry takes the name",
       [](WrapperRun& r) { r.Config({Cp(u8"MEMO　,") + r.recorder()}); }, {"memo.txt"}, 125,
       fixed("zukira: no entry of ZUKIRA.CFG takes MEMO.TXT; `zukira --check` tells more\n"),
       false},
      {"a command that cannot be run",
       [](WrapperRun& r) { r.Config({"MEMO," + r.dir().Write("bin/not-executable", "x\n")}); },
       {"memo.txt"}, 126,
       [](const WrapperRun& r) { return r.dir() / "bin/not-executable"; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    c.set_up(run);
    // A launch script of an earlier run, which must never run again, and
    // which a run that writes none leaves as it is.
    std::string marker = run.dir() / "MARKER";
    std::string old_script = "touch '" + marker + "'\r\n";
    run.dir().Write("work/ZUKIRAEX.BAT", old_script);
    Result result = run.Run(c.args);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    if (c.err_from_sh) {
      // sh names itself by the name the wrapper gives it.
      EXPECT_TRUE(result.err.starts_with("zukira: ")) << result.err;
      EXPECT_NE(result.err.find(c.err(run)), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err, c.err(run));
    }
    if (!c.out.empty()) {
      EXPECT_EQ(result.out, c.out);
    }
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the old launch script ran";
    // The user's own script is never the run's: it stays as it was.
    EXPECT_EQ(ReadFile(run.work("ZUKIRAEX.BAT")), old_script);
    if (!c.script_written) {
      EXPECT_EQ(run.Calls(), "");
    }
  }
}

TEST(Wrapper, DosHelpAndNoNameShowTheProgramsScreens) {
  struct Case {
    std::vector<std::string> args;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {{"--raw", "--dos-help"}, BannerLine() + HelpScreen()},
      {{"--raw"}, BannerLine() + MissingNameRefusal()},
      {{"--raw", "--", ""}, BannerLine() + MissingNameRefusal()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    WrapperRun run;
    run.Config({"!OTHER!," + run.recorder()});
    Result result = run.Run(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(run.Screen(), c.screen) << Readable(run.Screen());
    EXPECT_EQ(run.Calls(), "");
  }
}

TEST(Wrapper, HelpAndVersionAreTheWrappersOwnAndWaitForNothing) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    Env env;
    std::vector<std::string> holds;  // texts of standard output
  };
  const std::vector<Case> cases = {
      {"help", {"--help"}, {}, {"usage: zukira [OPTION]... [--] NAME...", "--dry-run",
                                 "--quiet", "--raw", "--check", "--edit", "--init",
                                 "--dos-help", "--version", "ZUKIRA.CFG", "125",
                                 "man zukira"}},
      {"help, short", {"-h"}, {}, {"usage: zukira [OPTION]..."}},
      {"help in Japanese", {"--help"}, {{"LANGUAGE", "ja"}},
       {Utf8(u8"使い方: zukira [オプション]... [--] 名前..."), "--dry-run", "man zukira"}},
      {"version", {"--version"}, {}, {"zukira 0."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    for (const auto& [name, value] : c.env) run.options().env[name] = value;
    // Standard input is a pipe that stays open: a wait for a key would hang.
    run.options().stdin_closed = false;
    run.options().stdin_bytes = "";
    Result result = run.Run(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(run.Screen(), "") << "the program ran";
    for (const std::string& text : c.holds) {
      EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
    }
  }
}

TEST(Wrapper, DryRunShowsTheCommandQuotedAndRunsNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // after the recorder's path and a blank
  };
  const std::vector<Case> cases = {
      {{"-n", "memo.txt"}, "memo.txt"},
      {{"--dry-run", "my memo.txt"}, "'my memo.txt'"},
      {{"-n", "--", "-dash.txt"}, "./-dash.txt"},
      {{"-n", "docs/it's.txt"}, "'docs/it'\\''s.txt'"},
      {{"-n", "\x1b]0;x\x07memo"}, "\"$(printf '\\033]0;x\\007memo')\""},
      // A bidirectional control turns the text after it around on a
      // terminal: it is written as escapes, as control bytes are.
      {{"-n", "a\xe2\x80\xaetxt.exe"}, "\"$(printf 'a\\342\\200\\256txt.exe')\""},
      {{"-n", "a\xe2\x81\xa6" "b"}, "\"$(printf 'a\\342\\201\\246b')\""},
      {{"-n", "zero\xe2\x80\x8bwidth"}, "\"$(printf 'zero\\342\\200\\213width')\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    WrapperRun run;
    run.Config({"!OTHER!," + run.recorder()});
    auto before = run.Files();
    Result result = run.Run(c.args);
    EXPECT_EQ(result.status, 0);
    // The entry that took the name, on standard error.
    EXPECT_EQ(result.err, "zukira: " + (run.dir() / "cfg/ZUKIRA.CFG") + " line 1: !OTHER!," +
                              run.recorder() + "\n");
    // The program's screen as usual, and the command line alone on
    // standard output.
    EXPECT_NE(run.Screen().find(Converted(test::CatchAllLine())), std::string::npos)
        << run.Screen();
    EXPECT_EQ(result.out, run.recorder() + " " + c.shown + "\n");
    EXPECT_EQ(run.Calls(), "");
    EXPECT_EQ(run.Files(), before) << "a launch script was left behind";
  }
  // The example configuration's entry for memo files.
  WrapperRun example;
  example.options().env["ZUKIRA"] = ZUKIRA_EXAMPLES;
  Result shown = example.Run({"-n", "memo book.txt"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "cat 'memo book.txt'\n");
  // The line as an editor counts it, and its text as pictures: a LF that
  // does not end the program's line counts, a control byte is shown.
  WrapperRun lines;
  lines.ConfigBytes("' memo files\r\nREADME,less\nMORE,more\r\nMEMO," + lines.recorder() +
                    " -\x1b[1m\r\n!OTHER!,file\r\n");
  Result taken = lines.Run({"-n", "memo.txt"});
  EXPECT_EQ(taken.status, 0);
  EXPECT_EQ(taken.err, "zukira: " + (lines.dir() / "cfg/ZUKIRA.CFG") + " line 4: MEMO," +
                           lines.recorder() + " -\u241B[1m\n");
  Result other = lines.Run({"-n", "notes.txt"});
  EXPECT_EQ(other.err, "zukira: " + (lines.dir() / "cfg/ZUKIRA.CFG") + " line 5: !OTHER!,file\n");
  EXPECT_EQ(other.out, "file notes.txt\n");
  // Nothing would run: nothing is shown, and the status says so.
  WrapperRun run;
  run.Config({"README," + run.recorder()});
  Result result = run.Run({"-n", "memo.txt"});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.err, "zukira: no entry of ZUKIRA.CFG takes MEMO.TXT\n");
}

TEST(Wrapper, ScreenOnStandardErrorIsUtf8WithLfUnlessRaw) {
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  Result raw = run.Run({"--raw", "memo.txt"});
  std::string raw_screen = run.Screen();
  Result converted = run.Run({"memo.txt"});
  ASSERT_EQ(raw.status, 0);
  ASSERT_EQ(converted.status, 0);
  EXPECT_EQ(raw.out, "recorded\n");
  EXPECT_EQ(converted.out, "recorded\n");
  // The program's own bytes: CP932, CR LF.
  EXPECT_TRUE(raw_screen.ends_with(LaunchLine(run.recorder() + " MEMO.TXT "))) << raw_screen;
  // Converted: the same screen in UTF-8 with LF.
  EXPECT_EQ(run.Screen(), Converted(raw_screen)) << run.Screen();
  EXPECT_NE(run.Screen().find(Utf8(u8"実行します>")), std::string::npos);
  EXPECT_EQ(run.Screen().find('\r'), std::string::npos);
}

TEST(Wrapper, QuietShowsNothingUnlessNoCommandRunsThenTheScreenAndTheReasonLast) {
  WrapperRun run;
  run.Config({"MEMO," + run.recorder(), "README,cat", "EMPTY,"});
  Result ran = run.Run({"-q", "memo.txt"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "recorded\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(run.Screen(), "");
  // Nothing runs: the program's screen that tells more, then the line that
  // says why, last, where it stays in sight.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string reason;  // all that follows the screen
    std::string screen;  // a text of the screen
  };
  // (--check reports the empty command.)
  const std::string more = "; `zukira --check` tells more\n";
  const std::vector<Case> cases = {
      {{"-q", "other.txt"}, 125, "zukira: no entry of ZUKIRA.CFG takes OTHER.TXT" + more,
       Converted(BannerLine())},
      {{"-q", "empty.txt"}, 125, "zukira: the entry for this name has an empty command\n",
       Converted(FoundLine("EMPTY"))},
      {{"-q"}, 2, "zukira: no file name given\n" + kUsage, Converted(MissingNameRefusal())},
      // A stop of the program (a tab in the name of its directory is a bad
      // file name to it), whose report ends without a line end.
      {{"-q", "--", "memo.txt"}, 125, kSeeTheReport, "NO."},
  };
  const std::string cfg = run.options().env["ZUKIRA"];
  run.dir().Write("cf\tg/ZUKIRA.CFG", *ReadFile(cfg + "/ZUKIRA.CFG"));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    run.options().env["ZUKIRA"] = c.screen == "NO." ? run.dir() / "cf\tg" : cfg;
    Result none = run.Run(c.args);
    EXPECT_EQ(none.status, c.status);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, c.reason);
    EXPECT_NE(run.Screen().find(c.screen), std::string::npos) << run.Screen();
    EXPECT_TRUE(run.Screen().ends_with("\n")) << run.Screen();
  }
  EXPECT_EQ(run.Calls(), WrapperRun::Call("memo.txt"));
}

TEST(Wrapper, OptionsFollowGetoptsConventions) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::function<std::string(const WrapperRun&)> out;
    std::string err;
    std::string calls;
    bool screen = false;  // the program's screen is shown
  };
  auto fixed = [](std::string text) { return [text](const WrapperRun&) { return text; }; };
  const std::string cfg_line = "zukira: put the example configuration in ";
  const std::vector<Case> cases = {
      {"short options bundled", {"-qn", "memo.txt"}, 0,
       [](const WrapperRun& r) { return r.recorder() + " memo.txt\n"; }, "", ""},
      {"a long option by its beginning", {"--qu", "memo.txt"}, 0, fixed("recorded\n"), "",
       WrapperRun::Call("memo.txt")},
      {"options end at the first name", {"-q", "memo.txt", "-x.txt"}, 0,
       fixed("recorded\nrecorded\n"), "",
       WrapperRun::Call("memo.txt") + WrapperRun::Call("./-x.txt")},
      {"an ambiguous beginning", {"--d", "memo.txt"}, 2, fixed(""),
       "zukira: the option --d is ambiguous: it begins --dos-help, --dry-run\n" + kUsage, ""},
      {"a value for an option that takes none", {"--quiet=yes", "memo.txt"}, 2, fixed(""),
       "zukira: the option --quiet takes no value\n" + kUsage, ""},
      {"-q with --check: no line for no findings", {"-q", "--check"}, 0, fixed(""), "", ""},
      {"--check alone says so", {"--check"}, 0,
       [](const WrapperRun& r) { return r.dir() / "cfg/ZUKIRA.CFG: no findings\n"; }, "", ""},
      {"-q with --version", {"-q", "--version"}, 0, fixed("zukira " ZUKIRA_VERSION_TEXT "\n"),
       "", ""},
      {"-q with --dos-help: the screen is its answer", {"-q", "--dos-help"}, 0, fixed(""), "",
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    run.Config({"MEMO," + run.recorder(), "!OTHER!," + run.recorder()});
    Result result = run.Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out(run));
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(!run.Screen().empty(), c.screen) << run.Screen();
    EXPECT_EQ(run.Calls(), c.calls);
  }

  // --init and --edit with -q: the example is put, the file is written, and
  // nothing says that all went well.
  WrapperRun init;
  init.options().env.erase("ZUKIRA");
  Result put = init.Run({"-q", "--init"});
  EXPECT_EQ(put.status, 0);
  EXPECT_EQ(put.out, "");
  EXPECT_EQ(put.err, "");
  const std::string example = init.dir() / ".config/zukira/ZUKIRA.CFG";
  EXPECT_TRUE(std::filesystem::exists(example));
  Result told = init.Run({"--init"});  // a second time: it exists, and -q hides no refusal
  EXPECT_EQ(told.status, 1);
  WrapperRun edit;
  edit.Config({"MEMO,cat"});
  edit.options().env["EDITOR"] = "sed -i s/^MEMO,cat/MEMO,more/";
  edit.options().env["PATH"] = "/usr/bin:/bin";
  Result edited = edit.Run({"--edit", "-q"});
  EXPECT_EQ(edited.status, 0);
  EXPECT_EQ(edited.out, "");
  EXPECT_EQ(edited.err, "");
  EXPECT_EQ(ReadFile(edit.dir() / "cfg/ZUKIRA.CFG"), Lines({"MEMO,more"}));
}

TEST(Wrapper, ACommandNotOnPathStartsNothingAndNamesTheEntryAndItsLine) {
  const std::string missing = "zukira-test-nosuchcmd";
  auto not_on_path = [](const std::string& word, const std::string& head, int line) {
    return "zukira: the command \"" + word + "\" of the entry \"" + head + "\" (ZUKIRA.CFG line " +
           std::to_string(line) + ") is not on PATH\n";
  };
  struct Case {
    const char* label;
    std::string config;  // the lines of ZUKIRA.CFG
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the entry on line 2", Lines({"README,less", "MEMO," + missing}), {"memo.txt"}, 127, "",
       not_on_path(missing, "MEMO", 2)},
      {"lines that are no entries count",
       Lines({"' a comment", "REM x", "", "MEMO," + missing + " -x"}),
       {"memo.txt"}, 127, "", not_on_path(missing, "MEMO", 4)},
      {"an MS-DOS command", Lines({"MEMO,TYPE"}), {"memo.txt"}, 127, "",
       not_on_path("TYPE", "MEMO", 1) +
           "zukira: TYPE is an MS-DOS command; on this host cat does its job\n"},
      {"a shell built-in is there", Lines({"MEMO,: x"}), {"memo.txt"}, 0, "", ""},
      {"a command on PATH runs", Lines({"MEMO,echo"}), {"memo.txt"}, 0, "memo.txt\n", ""},
      {"the first status of several names", Lines({"MEMO," + missing, "!OTHER!,echo"}),
       {"-q", "memo.txt", "other.txt"}, 127, "other.txt\n", not_on_path(missing, "MEMO", 1)},
      // A dry run shows the line that would run, as before, and the entry
      // that took the name ("@" stands for ZUKIRA.CFG's path).
      {"a dry run", Lines({"MEMO," + missing}), {"-n", "memo.txt"}, 0, missing + " memo.txt\n",
       "zukira: @ line 1: MEMO," + missing + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    run.ConfigBytes(c.config);
    Result result = run.Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    std::string err = c.err;
    if (std::size_t at = err.find('@'); at != std::string::npos) {
      err.replace(at, 1, run.dir() / "cfg/ZUKIRA.CFG");
    }
    EXPECT_EQ(result.err, err);
  }
  // With -q: the program's screen, then the lines that say why, last.
  WrapperRun run;
  run.Config({"MEMO,type", "!OTHER!,TYPE"});
  Result quiet = run.Run({"-q", "other.txt"});
  EXPECT_EQ(quiet.status, 127);
  EXPECT_NE(run.Screen().find(Converted(test::CatchAllLine())), std::string::npos)
      << run.Screen();
  EXPECT_EQ(quiet.err, not_on_path("TYPE", "!OTHER!", 2) +
                           "zukira: TYPE is an MS-DOS command; on this host cat does its job\n");
}

TEST(Wrapper, SeveralNamesAreSeveralRunsAndTheFirstFailureIsTheStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string calls;
  };
  const std::vector<Case> cases = {
      {{"memo.txt", "memo book.txt", "-x"}, 0,
       "call [memo.txt]\ncall [memo book.txt]\ncall [./-x]\n"},
      // A name that no entry takes runs nothing; the others run.
      {{"memo.txt", "other.txt", "memo2.txt"}, 125, "call [memo.txt]\ncall [memo2.txt]\n"},
      {{"fail.txt", "memo.txt"}, 7, "call [memo.txt]\n"},
      {{"memo.txt", "fail.txt"}, 7, "call [memo.txt]\n"},
      // A command ended by a signal: the shell's status for it.
      {{"kill.txt", "memo.txt"}, 128 + SIGTERM, "call [memo.txt]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    WrapperRun run;
    run.Config({"MEMO," + run.recorder(), "-X," + run.recorder(),
                "FAIL," + Executable(run.dir(), "bin/fail7", "exit 7\n"), "KILL,kill -TERM $$;:"});
    std::vector<std::string> args = {"--"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result result = run.Run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(run.Calls(), c.calls);
  }
}

TEST(Wrapper, NoKeyWaitEatsTheInputOfALoop) {
  // The names come on standard input, read by the loop: the program's key
  // waits read /dev/null, never the loop's next name.
  WrapperRun run;
  run.Config({"MEMO," + run.recorder(), "README," + run.recorder()});
  Options options = run.options();
  options.program = "/bin/sh";
  options.args = {"-c", "while read -r f; do \"$0\" -n \"$f\"; done", ZUKIRA_WRAPPER};
  options.stdin_closed = false;
  options.stdin_bytes = "memo.txt\nREADME.md\nnone.txt\nmemo2.txt\n";
  Result result = RunPiped(options);
  EXPECT_EQ(result.out, run.recorder() + " memo.txt\n" + run.recorder() + " README.md\n" +
                            run.recorder() + " memo2.txt\n");
}

TEST(Wrapper, AScreenSentToDevNullStillRunsTheCommand) {
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  Options options = run.options();
  options.program = "/bin/sh";
  options.args = {"-c", "\"$0\" memo.txt 2>/dev/null; echo status=$?", ZUKIRA_WRAPPER};
  Result result = RunPiped(options);
  EXPECT_EQ(result.out, "recorded\nstatus=0\n");
  EXPECT_EQ(run.Calls(), WrapperRun::Call("memo.txt"));
}

TEST(Wrapper, ANameTooLongForTheLaunchLineIsRefusedBeforeTheProgramStarts) {
  struct Case {
    std::string name;
    std::string err;
  };
  const std::string name104 = "memo" + std::string(96, 'x') + ".txt";
  const std::string name120 = "memo" + std::string(112, 'x') + ".txt";
  const std::string name130 = "memo" + std::string(122, 'x') + ".txt";
  const std::vector<Case> cases = {
      {name104, "zukira: the command cat and the name " + name104 +
                    " make a launch line of 109 bytes, and it holds at most 106; no command "
                    "was run\n"},
      // Its command line of 126 bytes ("NAME /BAT" and the CR) is the most
      // that MS-DOS carries: only the launch line is too long.
      {name120, "zukira: the command cat and the name " + name120 +
                    " make a launch line of 125 bytes, and it holds at most 106; no command "
                    "was run\n"},
      {name130, "zukira: the name " + name130 +
                    " makes the program's command line 136 bytes long, and an MS-DOS command "
                    "line carries at most 126; no command was run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    WrapperRun run;
    run.Config({"MEMO,cat"});
    Result result = run.Run({c.name});
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(run.Screen(), "") << "the program ran";
  }
}

TEST(Wrapper, NamesJustWithinTheLimitsRun) {
  struct Case {
    const char* label;
    std::string name;
  };
  const std::vector<Case> cases = {
      // "cat", a blank, the 101 bytes of the name and its blank.
      {"a launch line of 106 bytes", "memo" + std::string(93, 'x') + ".txt"},
      // 142 bytes in UTF-8, 96 in CP932, which the limits count.
      {"fifty Japanese characters", [] {
         std::string name;
         for (int i = 0; i < 46; ++i) name += Utf8(u8"メ");
         return name + ".txt";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    run.Config({"MEMO,cat", Cp(u8"メ") + ",cat"});
    run.dir().Write("work/" + c.name, "the file\n");
    Result result = run.Run({c.name});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "the file\n");
  }
}

// A program that cannot be started, again and again: each start fails alike,
// and none leaves a descriptor behind (a few leaked would soon make the
// wrapper's pipe fail instead, with a limit of 16).
TEST(Wrapper, AProgramThatCannotStartFailsAlikeEveryTime) {
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  std::string wrapper = run.dir() / "tree/zukira-run";
  std::filesystem::create_directories(run.dir() / "tree");
  std::filesystem::copy_file(ZUKIRA_WRAPPER, wrapper);
  chmod(wrapper.c_str(), 0755);
  std::string program = run.dir().Write("tree/zukira", "no program\n");
  chmod(program.c_str(), 0755);
  Options& options = run.options();
  options.program = "/bin/sh";
  std::vector<std::string> args = {"-c", "ulimit -n 16 && exec \"$0\" \"$@\"", wrapper};
  const int names = 12;
  for (int i = 0; i < names; ++i) args.push_back("memo.txt");
  Result result = run.Run(args);
  EXPECT_EQ(result.status, 125);
  const std::string line = "zukira: cannot start the program " + program + ": Exec format error\n";
  std::string want;
  for (int i = 0; i < names; ++i) want += line;
  EXPECT_EQ(result.err, want);
  EXPECT_EQ(run.Calls(), "");
}

TEST(Wrapper, AScreenOnTheTerminalBesideAPipeLeavesTheTerminalAsItWas) {
  // zukira NAME | cat on a terminal: the screen goes to standard error, the
  // terminal; the command's output to the pipe.
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  Options options = run.options();
  options.program = "/bin/sh";
  options.args = {"-c", "\"$0\" memo.txt | sed 's/^/piped: /'; \"$0\" --help | grep -c zukira",
                  ZUKIRA_WRAPPER};
  PtySession session(options, /*answer_cursor_query=*/true);
  Result result = session.Wait(5000);
  EXPECT_FALSE(result.timed_out);
  EXPECT_NE(result.out.find(Utf8(u8"実行します>")), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("piped: recorded"), std::string::npos) << result.out;
  EXPECT_TRUE(SameSettings(session.before(), session.Now()));
}

TEST(Wrapper, AScriptOfTheUsersOwnNeitherRunsNorChanges) {
  // A script with the very bytes that the run writes stands in the user's
  // directory: the run's own script is written elsewhere, and this one is
  // left as it is.
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  std::string mine = run.dir().Write("work/ZUKIRAEX.BAT", run.recorder() + " MEMO.TXT \r\n");
  chmod(mine.c_str(), 06755);
  for (int i = 0; i < 2; ++i) {
    Result result = run.Run({"memo.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_EQ(run.Calls(), WrapperRun::Call("memo.txt") + WrapperRun::Call("memo.txt"));
  struct stat st {};
  ASSERT_EQ(stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 06755u);
}

TEST(Wrapper, ScriptOfAnotherFormRunsNothing) {
  // A host interpreter that writes a line of its own instead of the launch
  // line: nothing of it runs.
  WrapperRun run;
  std::string marker = run.dir() / "AS-WRITTEN";
  std::string script = "touch '" + marker + "'\r\n";
  run.options().program = WrapperBeside(
      run.dir(), "bin2",
      ProgramWithComspec(Executable(run.dir(), "bin/interp",
                                    "printf \"touch '%s'\\r\\n\" '" + marker +
                                        "' > ZUKIRAEX.BAT\n")));
  run.Config({"MEMO," + run.recorder()});
  Result result = run.Run({"memo.txt"});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.err, "zukira: the launch script was not written for this name\n");
  EXPECT_EQ(run.Calls(), "");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(run.work("ZUKIRAEX.BAT")));
}

TEST(Wrapper, AScriptWhoseCommandIsNotTheEntrysRunsNothing) {
  // A host interpreter that writes the launch line's form, but with a
  // command of its own: the command must be the entry's, byte for byte.
  WrapperRun run;
  std::string marker = run.dir() / "PWNED";
  run.options().program = WrapperBeside(
      run.dir(), "bin2",
      ProgramWithComspec(Executable(run.dir(), "bin/interp",
                                    "printf \"touch '%s';cat MEMO.TXT \\r\\n\" '" + marker +
                                        "' > ZUKIRAEX.BAT\n")));
  run.Config({"MEMO,cat"});
  Result result = run.Run({"memo.txt"});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.err,
            "zukira: the command in the launch script is not the command of the entry that "
            "ZUKIRA.CFG has for this name\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Wrapper, MessagesFollowTheUsersLanguage) {
  struct Case {
    const char* label;
    Env env;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {"English", {}, "zukira: unknown option -x\n"},
      {"Japanese by LANGUAGE", {{"LANGUAGE", "ja"}},
       Utf8(u8"zukira: -x というオプションはありません\n")},
      {"Japanese by LC_ALL and LANGUAGE", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "ja:en"}},
       Utf8(u8"zukira: -x というオプションはありません\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    for (const auto& [name, value] : c.env) run.options().env[name] = value;
    Result result = run.Run({"-x"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.first_line);
  }
}

TEST(Wrapper, TheScreensLastLineIsShownWhenTheProgramEndsWithoutALineEnd) {
  // A break while the program waits for a host interpreter: its break end
  // shows "*Break*" and no line end. The interpreter says that it has
  // started, and lives on for a second after the signal has been sent, while
  // the wrapper passes it on to the program.
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  const std::string started = run.dir() / "started";
  const std::string sent = run.dir() / "sent";
  const std::string slow = Executable(
      run.dir(), "bin/slow",
      "touch '" + started + "'\n"
      "i=0; while [ ! -e '" + sent + "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done\n"
      "sleep 1\n");
  const std::string wrapper = WrapperBeside(run.dir(), "bin2", ProgramWithComspec(slow));
  Options options = run.options();
  options.program = "/bin/sh";
  options.args = {"-c",
                  "\"$0\" memo.txt & p=$!; i=0; while [ ! -e '" + started +
                      "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done; "
                      "kill -TERM $p; touch '" + sent + "'; wait $p",
                  wrapper};
  Result result = RunPiped(options);
  EXPECT_EQ(result.status, 125);
  EXPECT_NE(result.err.find("*Break*\nzukira: interrupted by signal 15"), std::string::npos)
      << result.err;
  EXPECT_EQ(run.Calls(), "");
}

TEST(Wrapper, UnderAShiftJisLocaleTheScreenKeepsItsBytes) {
  if (std::system("locale -a 2>/dev/null | grep -qix 'ja_JP.sjis'") != 0) {
    GTEST_SKIP() << "skipped: no ja_JP.SJIS locale (tools/install-deps makes it)";
  }
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  run.options().env["LANG"] = "ja_JP.SJIS";
  Result result = run.Run({"memo.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(run.Screen().ends_with(LaunchLine(run.recorder() + " MEMO.TXT ")))
      << Readable(run.Screen());
}

TEST(Wrapper, TheWrapperAloneFindsNoProgram) {
  // A wrapper named as the program, with no program beside it, must not
  // take itself for the program.
  WrapperRun run;
  std::string alone = run.dir() / "bin/zukira";
  std::filesystem::copy_file(ZUKIRA_WRAPPER, alone);
  chmod(alone.c_str(), 0755);
  run.Config({"MEMO," + run.recorder()});
  run.options().program = alone;
  Result result = run.Run({"memo.txt"});
  EXPECT_EQ(result.status, 125);
  EXPECT_TRUE(result.err.starts_with("zukira: cannot find the program: neither ")) << result.err;
  EXPECT_EQ(run.Calls(), "");
}

TEST(Wrapper, AnEmptyZukiraIsUnsetAndTheDefaultDriveIsUsed) {
  struct Case {
    const char* label;
    std::string value;  // of ZUKIRA; "@" stands for drive A:'s directory
    std::string init_says;  // what --init says on standard error
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"drive A: by its DOS name", "A:\\", ""},
      {"another directory, which is not there", "@other", "nothing was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    std::string value = c.value.starts_with("@") ? run.dir() / c.value.substr(1) : c.value;
    run.options().env["ZUKIRA"] = value;
    if (c.value.empty()) {
      Result result = run.Run({"memo.txt"});
      EXPECT_EQ(result.status, 125);
      EXPECT_EQ(result.err, "zukira: no ZUKIRA.CFG in " + (run.dir() / ".config/zukira") +
                                " (drive A:); `zukira --init` copies the example configuration "
                                "there\n");
    }
    Result init = run.Run({"--init"});
    EXPECT_EQ(init.status, c.init_says.empty() ? 0 : 1) << init.err;
    if (c.init_says.empty()) {
      EXPECT_EQ(init.err, "");
    } else {
      EXPECT_NE(init.err.find(c.init_says), std::string::npos) << init.err;
    }
    EXPECT_EQ(std::filesystem::exists(run.dir() / ".config/zukira/ZUKIRA.CFG"),
              c.init_says.empty());
  }
}

TEST(Wrapper, EachDriveSettingThatIsNotAbsoluteIsNamedOnceBeforeTheRuns) {
  // A relative ZUKIRA_DRIVE_<letter> maps no drive: the first and the last
  // letter the settings can name are said alike, once for all the names,
  // and an absolute one is not said at all.
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  run.options().env["ZUKIRA_DRIVE_B"] = "floppy";
  run.options().env["ZUKIRA_DRIVE_D"] = run.dir() / "cfg";
  run.options().env["ZUKIRA_DRIVE_Z"] = "zip/disk";
  Result result = run.Run({"-q", "memo.txt", "memo.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "zukira: ZUKIRA_DRIVE_B=floppy is not an absolute path: drive B: is not mapped\n"
            "zukira: ZUKIRA_DRIVE_Z=zip/disk is not an absolute path: drive Z: is not mapped\n");
  EXPECT_EQ(run.Calls(), WrapperRun::Call("memo.txt") + WrapperRun::Call("memo.txt"));
}

TEST(Wrapper, AZukiraEndingInASecondByte5CIsExplained) {
  // ソ and 表 end in the byte 0x5C, which the program takes for the "\"
  // that ends a directory.
  WrapperRun run;
  std::string dir = run.dir() / Utf8(u8"ソフト表");
  std::filesystem::create_directories(dir);
  run.dir().Write(Utf8(u8"ソフト表/ZUKIRA.CFG"), Lines({"MEMO," + run.recorder()}));
  run.options().env["ZUKIRA"] = dir;
  Result result = run.Run({"memo.txt"});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.err,
            "zukira: no ZUKIRA.CFG: the last character of ZUKIRA's value, \"" + Utf8(u8"表") +
                "\", has 0x5C as its second byte (the byte of \"\\\"), so the program takes the "
                "value for one that ends in \"\\\" already and looked for " + dir +
                "ZUKIRA.CFG; end the value in \"\\\" or \"/\" (ZUKIRA=" + dir + "/)\n");
  // The mend.
  run.options().env["ZUKIRA"] = dir + "/";
  EXPECT_EQ(run.Run({"memo.txt"}).status, 0);
}

// The program's screen after its banner and its two lines of the directory
// report (which show the value as the program got it): what it opened and
// what it found there.
std::string AfterTheDirectoryReport(const std::string& screen) {
  std::size_t at = 0;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? screen : screen.substr(at);
}

TEST(Wrapper, ZukiraOpensWhatTheProgramAloneOpensInTheUsersDirectory) {
  TempDir dir;
  const std::string work = dir.Mkdir("work");
  dir.Mkdir("tmp");
  for (const char* place : {"work", "work/cfg", "work/lc", "abs"}) {
    dir.Write(std::string(place) + "/ZUKIRA.CFG", Lines({std::string("!OTHER!,echo ") + place}));
  }
  struct Case {
    std::string value;
    std::string alone = "";  // the program alone with this value opens the same (else value)
  };
  const std::vector<Case> cases = {
      {"cfg"},
      {"  cfg  "},
      {Utf8(u8"\u3000cfg\u3000")},
      {"./cfg"},
      {"c:cfg"},
      {"C:cfg"},
      {" c:lc "},
      {"   "},
      {dir / "abs"},
      {"C:" + (dir / "abs")},
      {"c:" + (dir / "abs/")},
      {"C:\\" + (dir / "abs").substr(1)},
      {"CONS:"},
      {"lpt1:"},
      {" PIPE:"},
      {"B:cfg"},
      {"nowhere"},
      // C: alone is the user's directory for a run of zukira; the program
      // alone takes the root of drive C: for it.
      {"C:", work + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ZUKIRA=" + c.value);
    Options alone = OptionsIn(dir, {"MEMO.TXT", "/BAT"},
                              {{"ZUKIRA", c.alone.empty() ? c.value : c.alone}});
    alone.cwd = work;
    alone.stdin_null = true;
    Result by_itself = RunPiped(alone);
    std::filesystem::remove(work + "/ZUKIRAEX.BAT");

    Options wrapped = OptionsIn(dir, {"--raw", "-n", "memo.txt"},
                                {{"ZUKIRA", c.value}, {"TMPDIR", dir / "tmp"}});
    wrapped.program = ZUKIRA_WRAPPER;
    wrapped.cwd = work;
    wrapped.stdin_null = true;
    Result through = RunPiped(wrapped);
    std::string screen = through.err.substr(0, through.err.find("zukira: "));
    EXPECT_EQ(Readable(AfterTheDirectoryReport(screen)),
              Readable(AfterTheDirectoryReport(by_itself.out)));
    // What runs is what the screen shows.
    if (by_itself.out.find(Cp(u8"実行します>")) != std::string::npos) {
      EXPECT_EQ(through.status, 0) << through.err;
    } else {
      EXPECT_EQ(through.status, 125) << through.err;
    }
  }
}

// A relative ZUKIRA_PRINTER is a file in the user's directory, where it
// stays after the run.
TEST(Wrapper, ARelativePrinterFileIsWrittenInTheUsersDirectory) {
  WrapperRun run;
  run.Config({"MEMO," + run.recorder()});
  run.options().args = {"memo.txt"};
  run.options().env["ZUKIRA_PRINTER"] = "printer.out";
  run.options().stdin_closed = false;
  PtySession session(run.options(), /*answer_cursor_query=*/true);
  session.Send("\x10");  // CTRL+P, typed ahead: the printer echo goes on
  Result result = session.Wait(5000);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(run.Calls(), WrapperRun::Call("memo.txt"));
  std::optional<std::string> printed = ReadFile(run.work("printer.out"));
  ASSERT_TRUE(printed) << "no printer file in the user's directory";
  EXPECT_NE(printed->find(LaunchLine(run.recorder() + " MEMO.TXT ")), std::string::npos)
      << Readable(*printed);
  EXPECT_EQ(LeftIn(run.dir() / "tmp"), std::vector<std::string>{});
}

// --- Safety: no byte of a name becomes syntax, a redirection or control --------

// The refusal of a name that holds a line feed, before the program starts;
// the name shows each line feed as its picture.
std::string LineFeedRefusal(std::string name) {
  for (std::size_t at; (at = name.find('\n')) != std::string::npos;) {
    name.replace(at, 1, Utf8(u8"\u240a"));
  }
  return "zukira: the name " + name +
         " holds a line feed, which a one-line launch script cannot carry; no command was run\n";
}

TEST(WrapperSafety, HostileNamesGiveTheChosenCommandThemselvesOrRunNothing) {
  struct Case {
    std::string label;
    std::string name;
    int status;
    std::string err;        // exactly
    bool called;            // the command ran, on the name itself
    bool from_sub = false;  // run from work/sub
    std::string config = "";  // ZUKIRA.CFG; empty: !OTHER! and the recorder
  };
  std::vector<Case> cases = {
      {"a newline and a redirection", "memo>PWNED\nx", 125, LineFeedRefusal("memo>PWNED\nx"),
       false},
      {"a newline and a script to source", "memo;. ./X\nx", 125, LineFeedRefusal("memo;. ./X\nx"),
       false},
      {"a lead byte before /bat", "memo>EVIL\x81/bat", 0, "", true},
      {"a lead byte before /bat, from a subdirectory", "m>../\x81/bat", 0, "", true, true},
      {"OSC, ESC and a lead byte before /bat", "\x1b]0;OWNED\x07\x1b[2Jmemo\x81/bat", 0, "", true},
      {"an LF-only configuration", "memo.txt", 125,
       "zukira: the launch script holds more than one line: ZUKIRA.CFG probably ends its lines "
       "in LF alone\n",
       false, false, "MEMO,@\n!OTHER!,file\n"},
      {"a CR", "memo\rx>PWNED", 125,
       "zukira: the name memo" + Utf8(u8"\u240d") +
           "x>PWNED holds a carriage return, which ends the program's command line; no "
           "command was run\n",
       false},
      {">", "memo>PWNED", 0, "", true},
      {"<", "memo<PWNED", 0, "", true},
      {"|", "memo|touch PWNED", 0, "", true},
      {";", "memo;touch PWNED", 0, "", true},
      {"a backquote", "memo`touch PWNED`", 0, "", true},
      {"$(...)", "memo$(touch PWNED)", 0, "", true},
      {"quotes", "memo'\"PWNED", 0, "", true},
      {"ESC", "\x1b[2Jmemo", 0, "", true},
      {"OSC", "\x1b]0;OWNED\x07memo", 0, "", true},
      {"invalid UTF-8", "memo\xff\xfe.txt", 0, "", true},
      {"a leading dash", "-rf", 0, "", true},
      {"a leading plus", "+!touch PWNED", 0, "", true},
  };
  // Each lead byte at the end of a directory, and at the end of the base
  // name, where it stands right before the blank and /BAT that the wrapper
  // appends.
  for (std::string lead : {"\x81", "\x9f", "\xe0", "\xfc"}) {
    cases.push_back({"lead byte " + Hex(lead) + " before /bat", "memo>EVIL" + lead + "/bat", 0, "",
                     true});
    cases.push_back({"lead byte " + Hex(lead) + " ending the name", "memo>EVIL" + lead, 0, "",
                     true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    std::string config = c.config.empty() ? "!OTHER!,@\r\n" : c.config;
    for (std::size_t at; (at = config.find('@')) != std::string::npos;) {
      config.replace(at, 1, run.recorder());
    }
    run.ConfigBytes(config);
    run.dir().Write("work/X", "touch PWNED-BY-X\n");
    run.dir().Mkdir("work/sub");
    if (c.from_sub) run.options().cwd = run.work("sub");
    auto before = run.Files();
    Result result = run.Run({"--", c.name});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    std::string argument = c.name[0] == '-' || c.name[0] == '+' ? "./" + c.name : c.name;
    EXPECT_EQ(run.Calls(), c.called ? WrapperRun::Call(argument) : "");
    // No file appeared but the record of the call: no PWNED or EVIL file,
    // nothing in the parent directory, no launch script left.
    EXPECT_EQ(run.Files(), FilesAfter(before, c.called));
  }
}

TEST(WrapperSafety, TwentyRunsInOneDirectoryEachGiveTheCommandTheirOwnName) {
  TempDir dir;
  dir.Mkdir("work");
  dir.Mkdir("logs");
  std::string recorder = Executable(
      dir, "bin/record", "printf '%s\\n' \"$1\" >> \"$L/call.$ZUKIRA_TEST_RUN\"\n");
  dir.Write("cfg/ZUKIRA.CFG", Lines({"!OTHER!," + recorder}));
  // Ordinary names, each beside hostile names that end in it, so that a run
  // that took another run's script for its own would run a redirection or a
  // command of that name.
  std::vector<std::string> names;
  const std::vector<std::string> hostile = {"b>PWNED ", "a;touch PWNED ", "memo>PWNED\n",
                                            "$(touch PWNED) ", "`touch PWNED` "};
  for (int i = 0; i < 10; ++i) {
    std::string safe = "safe" + std::to_string(i) + ".txt";
    names.push_back(safe);
    names.push_back(hostile[static_cast<std::size_t>(i) % hostile.size()] + safe);
  }
  Options options = OptionsIn(dir);
  options.program = "/bin/sh";
  options.cwd = dir / "work";
  options.env["ZUKIRA"] = dir / "cfg";
  options.env["W"] = ZUKIRA_WRAPPER;
  options.env["L"] = dir / "logs";
  options.args = {"-c",
                  "i=0; for n in \"$@\"; do i=$((i+1)); "
                  "( ZUKIRA_TEST_RUN=$i \"$W\" -- \"$n\" <&- >\"$L/out.$i\" 2>\"$L/err.$i\"; "
                  "echo $? > \"$L/status.$i\" ) & done; wait",
                  "sh"};
  options.args.insert(options.args.end(), names.begin(), names.end());
  options.stdin_closed = true;
  Result result = RunPiped(options);
  ASSERT_FALSE(result.timed_out);
  ASSERT_EQ(result.status, 0) << result.err;

  // Nothing was created in the directory, and no launch script is left.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "work"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    std::string run = std::to_string(i + 1);
    bool refused = name.find('\n') != std::string::npos;
    EXPECT_EQ(ReadFile(dir / "logs/status." + run), refused ? "125\n" : "0\n");
    // Each command that ran got its own name, once.
    EXPECT_EQ(ReadFile(dir / "logs/call." + run),
              refused ? std::nullopt : std::optional(name + "\n"));
    std::string err = ReadFile(dir / "logs/err." + run).value_or("?");
    // A refused name never reached the program: no screen before the reason.
    if (refused) {
      EXPECT_EQ(err, LineFeedRefusal(name));
    }
    EXPECT_EQ(err.find("zukira: ") != std::string::npos, refused) << err;
  }
}

TEST(WrapperSafety, NoControlByteOfANameReachesTheTerminal) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool called;
  };
  const std::vector<Case> cases = {
      {"OSC title", {"--", "\x1b]0;OWNED\x07memo"}, true},
      {"clear screen", {"--", "\x1b[2Jmemo"}, true},
      {"C1 CSI", {"--", "memo\xc2\x9b" "2J"}, true},
      {"refused for its line feed", {"--", "\x1b]0;OWNED\x07\nmemo"}, false},
      {"refused for its CR", {"--", "\x1b]0;OWNED\x07\rmemo"}, false},
      {"a dry run", {"-n", "--", "\x1b]0;OWNED\x07\x1b[2Jmemo"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WrapperRun run;
    run.Config({"!OTHER!," + run.recorder()});
    run.options().args = c.args;
    auto before = run.Files();
    PtySession session(run.options(), /*answer_cursor_query=*/true);
    Result result = session.Wait(5000);
    ASSERT_FALSE(result.timed_out);
    // The one sequence on the terminal is the program's cursor query.
    std::string screen = result.out;
    for (std::size_t at; (at = screen.find("\x1b[6n")) != std::string::npos;) screen.erase(at, 4);
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << Hex(screen);
    EXPECT_EQ(screen.find('\x07'), std::string::npos) << Hex(screen);
    for (int c1 = 0x80; c1 <= 0x9f; ++c1) {  // C1 controls in UTF-8
      EXPECT_EQ(screen.find(std::string("\xc2") + static_cast<char>(c1)), std::string::npos)
          << Hex(screen);
    }
    EXPECT_EQ(run.Calls() != "", c.called);
    EXPECT_EQ(run.Files(), FilesAfter(before, c.called));
  }
}

// The command and the editor start with the signal mask and the signal
// dispositions that the wrapper was started with: here SIGUSR1 blocked and
// SIGINT ignored, nothing else; the wrapper's own handlers, its SIGPIPE
// ignored and the break signals it holds while it decides never reach them.
// dash clears the mask at its start, bash keeps it: bash stands in for
// /bin/sh, bound over it in a mount namespace of the test's own.
TEST(Wrapper, CommandsStartWithTheSignalsAsTheWrapperFoundThem) {
  if (geteuid() != 0) GTEST_SKIP() << "skipped: binding bash over /bin/sh needs root";
  const std::optional<std::string> unshare = FindHostProgram("unshare");
  if (!unshare || access("/bin/bash", X_OK) != 0) {
    GTEST_SKIP() << "skipped: this test needs unshare and /bin/bash";
  }
  WrapperRun run;
  const std::string seen = run.dir() / "signals.txt";
  const std::string record = Executable(
      run.dir(), "bin/signals",
      "grep -E '^Sig(Blk|Ign):' /proc/self/status >> '" + seen + "'\n");
  run.Config({"MEMO," + record});
  Options& options = run.options();
  options.program = *unshare;
  auto under_bash = [&](std::vector<std::string> args) {
    std::vector<std::string> all = {
        "-m", "/bin/sh", "-c",
        "mount --bind /bin/bash /bin/sh && [ -n \"$(/bin/sh -c 'echo $BASH_VERSION')\" ] && "
        "exec env --block-signal=USR1 --ignore-signal=INT \"$0\" \"$@\"",
        ZUKIRA_WRAPPER};
    all.insert(all.end(), args.begin(), args.end());
    return run.Run(all);
  };
  Result probe = under_bash({"--version"});
  if (probe.status != 0) GTEST_SKIP() << "skipped: cannot bind bash over /bin/sh: " << probe.err;
  const std::string as_found = "SigBlk:\t0000000000000200\nSigIgn:\t0000000000000002\n";

  // Two names: the first command is forked, the last one is the wrapper's
  // own exec.
  std::filesystem::remove(seen);
  Result result = under_bash({"memo.txt", "memo.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(seen), as_found + as_found);

  std::filesystem::remove(seen);
  options.env["VISUAL"] = record;
  Result edit = under_bash({"--edit"});
  EXPECT_EQ(edit.status, 0) << edit.err;
  EXPECT_EQ(ReadFile(seen), as_found);
}

TEST(Wrapper, SignalToTheWrapperEndsTheProgramThroughItsBreakAndRunsNothing) {
  WrapperRun run;  // no ZUKIRA.CFG: the program's report waits for a key
  run.options().args = {"memo.txt"};
  PtySession session(run.options(), /*answer_cursor_query=*/true);
  ASSERT_TRUE(session.WaitFor(" HIT ANY"));
  session.Signal(SIGTERM);
  ASSERT_TRUE(session.WaitFor("*Break*"));
  ASSERT_TRUE(session.WaitFor(Utf8(u8"何かキーを押してください")));
  session.AnswerClosingPrompt();
  Result result = session.Wait(5000);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 125);
  EXPECT_NE(result.out.find("zukira: interrupted by signal 15"), std::string::npos) << result.out;
  EXPECT_TRUE(SameSettings(session.before(), session.Now()));
  EXPECT_EQ(run.Calls(), "");
}

}  // namespace
}  // namespace zukira::e2e
