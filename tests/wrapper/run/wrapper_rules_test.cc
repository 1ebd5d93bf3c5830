// Where the wrapper finds its program and catalogs: the first tree whose
// program the host accepts, else the first tree's catalogs. The run of one
// name, against a host in memory: what runs, on what, and why nothing does.
// And the run over several names: the first status that is not 0, and no
// name after a break.
#include "wrapper/run/wrapper_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/fake_wrapper_host.h"

namespace zukira::wrapper {
namespace {

const TreeLayout kInstalled = {"/usr/libexec/zukira/zukira", "/usr/share/locale"};
const TreeLayout kBuild = {"/src/build/zukira", "/src/build/locale"};

struct Case {
  const char* label;
  std::vector<TreeLayout> layouts;
  std::set<std::string> programs;  // the paths where the host accepts one
  std::optional<std::string> program;
  std::string locale_dir;
};

TEST(WrapperRulesTest, FindTheTree) {
  const Case cases[] = {
      {"no layout", {}, {}, std::nullopt, ""},
      {"installed", {kInstalled, kBuild}, {kInstalled.program, kBuild.program},
       "started:" + kInstalled.program, kInstalled.locale_dir},
      {"the build tree", {kInstalled, kBuild}, {kBuild.program}, "started:" + kBuild.program,
       kBuild.locale_dir},
      {"none accepted", {kInstalled, kBuild}, {}, std::nullopt, kInstalled.locale_dir},
      {"none accepted, build first", {kBuild, kInstalled}, {}, std::nullopt, kBuild.locale_dir},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    FoundTree found = FindTheTree(c.layouts, [&](const std::string& path) {
      asked.push_back(path);
      // The host's path to start the program by, which need not be the one
      // it was looked for at.
      return c.programs.contains(path) ? std::optional<std::string>("started:" + path)
                                       : std::nullopt;
    });
    EXPECT_EQ(found.program, c.program) << c.label;
    EXPECT_EQ(found.locale_dir, c.locale_dir) << c.label;
    // No layout is asked about after the one that is taken.
    if (c.program) {
      EXPECT_EQ("started:" + asked.back(), *c.program) << c.label;
    } else {
      EXPECT_EQ(asked.size(), c.layouts.size()) << c.label;
    }
  }
}

// What the rules ask of the host for one name, and what they say last.
struct RunCase {
  const char* label;
  std::function<void(FakeWrapperHost&)> setup;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> calls;
  std::string reason;  // the last line on standard error ("" for none)
};

const std::string kCfg = "MEMO,cat\r\n!OTHER!,file\r\n";
const std::string kRead = std::string("ReadConfiguration ") + FakeWrapperHost::kCfgPath;
const std::string kProgram = "RunProgram memo.txt /BAT in /run/user/1000/zukira.1";

// The host of a run on memo.txt whose program leaves the script of the
// entry MEMO: what each case changes of it.
void Ordinary(FakeWrapperHost& host) {
  host.cfg = kCfg;
  host.script = "cat MEMO.TXT \r\n";
}
std::function<void(FakeWrapperHost&)> With(std::function<void(FakeWrapperHost&)> change) {
  return [change](FakeWrapperHost& host) {
    Ordinary(host);
    change(host);
  };
}

std::string LastLine(const std::string& text) {
  if (text.empty()) return "";
  std::size_t end = text.back() == '\n' ? text.size() - 1 : text.size();
  std::size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

TEST(WrapperRulesTest, RunOnName) {
  const std::vector<std::string> ran = {
      "Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead, "MakeRunDirectory", kProgram,
      "Read ZUKIRAEX.BAT", "RunDirectory removed"};
  auto then = [](std::vector<std::string> calls, std::vector<std::string> more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  };
  const RunCase cases[] = {
      {"the entry's command runs on the name as typed, in the wrapper's place",
       Ordinary, {"memo.txt"}, 0, then(ran, {"RunCommand cat memo.txt (last)"}), ""},
      {"the command's status is the run's",
       With([](FakeWrapperHost& host) { host.command_status = 3; }), {"memo.txt"}, 3,
       then(ran, {"RunCommand cat memo.txt (last)"}), ""},
      {"a dry run names the entry and its line",
       Ordinary, {"-n", "memo.txt"}, 0, then(ran, {"RunCommand cat memo.txt (dry run) (last)"}),
       "zukira: /home/me/.config/zukira/ZUKIRA.CFG line 1: MEMO,cat"},
      {"no program: nothing else is asked",
       With([](FakeWrapperHost& host) { host.has_program = false; }), {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt"},
       "zukira: cannot find the program: neither /usr/libexec/zukira/zukira nor "
       "/src/build/zukira is there"},
      {"no script written",
       With([](FakeWrapperHost& host) { host.script.reset(); }), {"memo.txt"}, 125,
       // The file is read again, for what --check would tell of it.
       then(ran, {kRead}), "zukira: no command was run; see the report above"},
      {"a script that is not the entry's command",
       With([](FakeWrapperHost& host) { host.script = "rm -rf MEMO.TXT \r\n"; }), {"memo.txt"},
       125, ran,
       "zukira: the command in the launch script is not the command of the entry that "
       "ZUKIRA.CFG has for this name"},
      {"a script for another name",
       With([](FakeWrapperHost& host) { host.script = "cat OTHER.TXT \r\n"; }), {"memo.txt"},
       125, ran, "zukira: the launch script was not written for this name"},
      {"a break while the program runs: no script is read, no command runs",
       With([](FakeWrapperHost& host) { host.break_after = "RunProgram"; }), {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead, "MakeRunDirectory", kProgram,
        "SayInterrupted", "RunDirectory removed"},
       "zukira: interrupted; no command was run"},
      {"a break while the configuration is read: no program runs",
       With([](FakeWrapperHost& host) { host.break_after = "LocateCfg"; }), {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead, "SayInterrupted"},
       "zukira: interrupted; no command was run"},
      {"no configuration: the program reports it, and why is said",
       With([](FakeWrapperHost& host) {
         host.cfg.reset();
         host.script.reset();
       }),
       {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt", "LocateCfg", "MakeRunDirectory", kProgram,
        "Read ZUKIRAEX.BAT", "RunDirectory removed"},
       "zukira: no ZUKIRA.CFG in /home/me/.config/zukira (drive A:); `zukira --init` copies "
       "the example configuration there"},
      {"a configuration that nothing may be run from: no program runs",
       With([](FakeWrapperHost& host) {
         host.refusal = CfgRefusal{.why = CfgRefusal::Why::kTooLarge,
                                   .path = FakeWrapperHost::kCfgPath,
                                   .size = 2 << 20};
       }),
       {"memo.txt"}, 125, {"Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead},
       "zukira: /home/me/.config/zukira/ZUKIRA.CFG holds 2097152 bytes, more than the 1048576 "
       "(1 MiB) that zukira runs a command from: the program would read every byte of it, a "
       "hole too, before a break could stop it; nothing is run"},
      {"a program that did not end by itself",
       With([](FakeWrapperHost& host) { host.program_runs = false; }), {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead, "MakeRunDirectory", kProgram,
        "RunDirectory removed"},
       "zukira: the program was ended by signal 9 (Killed); no command was run"},
      {"a run directory that vanished before the program",
       With([](FakeWrapperHost& host) {
         host.directory_state = RunDirectory::State::kVanished;
       }),
       {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead, "MakeRunDirectory",
        "RunDirectory removed"},
       "zukira: the run directory /run/user/1000/zukira.1 has vanished; no command was run"},
      {"no run directory",
       With([](FakeWrapperHost& host) { host.directory_made = false; }), {"memo.txt"}, 125,
       {"Prepare", "BaseNameOf memo.txt", "LocateCfg", kRead, "MakeRunDirectory"},
       "zukira: cannot make a directory for the run: /run/user/1000: No space left on device"},
      {"a name with a line feed: nothing is looked up",
       Ordinary, {"memo\n.txt"}, 125, {"Prepare", "BaseNameOf memo\n.txt"},
       "zukira: the name memo\xE2\x90\x8A.txt holds a line feed, which a one-line launch script "
       "cannot carry; no command was run"},
      {"a command that is not on PATH",
       With([](FakeWrapperHost& host) {
         host.search = CommandSearch{.path = "/bin",
                                     .executable = [](const std::string&) { return false; },
                                     .to_host = [](std::string_view word) {
                                       return std::string(word);
                                     }};
       }),
       {"memo.txt"}, 127, ran,
       "zukira: the command \"cat\" of the entry \"MEMO\" (ZUKIRA.CFG line 1) is not on PATH"},
      {"no name: the program shows its refusal",
       Ordinary, {}, 2, {"Prepare", "MakeRunDirectory", "RunProgram  /BAT in "
                         "/run/user/1000/zukira.1", "RunDirectory removed"},
       "       zukira -h | --help | --version | --dos-help"},
      {"--pause after a command that failed: the reason, then a key",
       With([](FakeWrapperHost& host) {
         host.can_pause = true;
         host.command_status = 1;
       }),
       {"--pause", "memo.txt"}, 1,
       then(ran, {"RunCommand cat memo.txt", "WaitForKey"}), "zukira: press a key to return"},
      {"--pause after a command that succeeded: no wait",
       With([](FakeWrapperHost& host) { host.can_pause = true; }), {"--pause", "memo.txt"}, 0,
       then(ran, {"RunCommand cat memo.txt"}), ""},
      {"the modes of their own are the host's",
       Ordinary, {"--check", "mine.cfg"}, 1, {"Prepare", "RunCheck mine.cfg"}, ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeWrapperHost host;
    c.setup(host);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWrapper(host, c.args), c.status);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(LastLine(said), c.reason) << said;
  }
}

// With -q the program's screen is kept: it goes out before the first reason
// when no command runs, and is dropped when the command runs.
TEST(WrapperRulesTest, AKeptScreenComesBeforeTheReason) {
  for (bool script : {false, true}) {
    SCOPED_TRACE(script);
    FakeWrapperHost host;
    Ordinary(host);
    if (!script) host.script.reset();
    host.screen = "the screen\n";
    testing::internal::CaptureStderr();
    RunWrapper(host, {"-q", "memo.txt"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, script ? "" : "the screen\nzukira: no command was run; see the report above\n");
    EXPECT_EQ(host.CallsOf("ShowKeptScreen"), script ? 0 : 1);
    EXPECT_EQ(host.run().kept_screen, "");
  }
}

struct NamesCase {
  const char* label;
  std::vector<std::string> args;
  std::optional<int> break_after;  // names begun before a break comes
  int status;
  std::vector<std::string> asked;
};

// A host without the program: a name whose base name is empty ends in the
// wrong-use status, any other in nothing run, and no run goes further.
TEST(WrapperRulesTest, SeveralNames) {
  const NamesCase cases[] = {
      {"one name", {"a"}, std::nullopt, kNothingRun, {"a"}},
      {"the first status that is not 0", {"a", "", "b"}, std::nullopt, kNothingRun,
       {"a", "", "b"}},
      {"the first status that is not 0, later", {"", "a"}, std::nullopt, kWrongUse, {"", "a"}},
      {"a break ends the names", {"a", "b", "c"}, 2, kNothingRun, {"a", "b"}},
      {"a break in the first", {"", "a"}, 1, kWrongUse, {""}},
  };
  for (const NamesCase& c : cases) {
    FakeWrapperHost host;
    host.has_program = false;
    if (c.break_after) {
      host.break_after = "BaseNameOf";
      host.break_count = *c.break_after;
    }
    // One setting note for the run, however many names.
    host.drive_map.relative['B' - 'A'] = true;
    host.settings["ZUKIRA_DRIVE_B"] = "here";
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWrapper(host, c.args), c.status) << c.label;
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<std::string> asked;
    for (const std::string& call : host.calls) {
      if (call.starts_with("BaseNameOf ")) asked.push_back(call.substr(11));
    }
    EXPECT_EQ(asked, c.asked) << c.label;
    EXPECT_EQ(host.CallsOf("Prepare"), 1) << c.label;
    const std::string note = "ZUKIRA_DRIVE_B=here is not an absolute path";
    EXPECT_NE(said.find(note), std::string::npos) << c.label;
    EXPECT_EQ(said.find(note), said.rfind(note)) << c.label;
  }
}

// With the program, each name is a run of its own, in a directory of its
// own; only the last may give the wrapper's place to its command.
TEST(WrapperRulesTest, SeveralNamesEachRunTheirCommand) {
  FakeWrapperHost host;
  Ordinary(host);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunWrapper(host, {"memo.txt", "docs/memo.txt"}), 0);
  testing::internal::GetCapturedStderr();
  std::vector<std::string> commands;
  for (const std::string& call : host.calls) {
    if (call.starts_with("RunCommand ") || call.starts_with("RunProgram ")) {
      commands.push_back(call);
    }
  }
  EXPECT_EQ(commands,
            (std::vector<std::string>{kProgram, "RunCommand cat memo.txt",
                                      "RunProgram memo.txt /BAT in /run/user/1000/zukira.2",
                                      "RunCommand cat docs/memo.txt (last)"}));
}

}  // namespace
}  // namespace zukira::wrapper
