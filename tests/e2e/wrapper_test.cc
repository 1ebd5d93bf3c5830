// The wrapper that users type: it starts the program on the name, then runs
// the launch script that this run wrote, the command getting the name as it
// was typed, as one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using testing::BannerLine;
using testing::HelpScreen;
using testing::LaunchLine;
using testing::Lines;
using testing::MissingNameRefusal;
using testing::Readable;

std::string Executable(const TempDir& dir, std::string_view name, const std::string& body) {
  std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

// A working directory with a configuration directory and a command that
// records each call: one line per call, each argument in brackets.
class WrapperRun {
 public:
  WrapperRun() {
    calls_ = dir_ / "calls.txt";
    recorder_ = Executable(dir_, "bin/record",
                           "{ printf 'call'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                           "echo; } >> '" + calls_ + "'\necho recorded\n");
    dir_.Mkdir("work");
    dir_.Mkdir("cfg");
    options_.program = ZUKIRA_WRAPPER;
    options_.env = BaseEnv(dir_.path());
    options_.env["ZUKIRA"] = dir_ / "cfg";
    options_.cwd = dir_ / "work";
    options_.stdin_bytes = "k";
  }

  const TempDir& dir() const { return dir_; }
  const std::string& recorder() const { return recorder_; }
  Options& options() { return options_; }
  std::string work(std::string_view name) const { return dir_ / "work/" + std::string(name); }

  // ZUKIRA.CFG from its lines, in CP932 with CR LF.
  void Config(std::initializer_list<std::string> lines) const {
    dir_.Write("cfg/ZUKIRA.CFG", Lines(lines));
  }

  Result Run(std::vector<std::string> args) {
    options_.args = std::move(args);
    return RunPiped(options_);
  }

  std::string Calls() const { return ReadFile(calls_).value_or(""); }

  // Every file in the scratch tree, to see that nothing unexpected appeared.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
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
};

TEST(Wrapper, RunsTheChosenCommandOnTheNameAsTyped) {
  WrapperRun run;
  run.Config({"README,false", "MEMO," + run.recorder()});
  Result result = run.Run({"memo.txt"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(run.Calls(), "call [memo.txt]\n");
  // The program got the name, one blank and /BAT: TargetName keeps the blank.
  std::string shown = LaunchLine(run.recorder() + " MEMO.TXT ");
  EXPECT_NE(result.out.find(shown), std::string::npos) << Readable(result.out);
  EXPECT_TRUE(result.out.ends_with(shown + "recorded\n")) << Readable(result.out);
  EXPECT_EQ(ReadFile(run.work("ZUKIRAEX.BAT")), run.recorder() + " MEMO.TXT \r\n");
}

TEST(Wrapper, NameWithBlanksOrShellCharactersStaysOneUnexpandedArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string name;  // as the command must get it
  };
  const std::vector<Case> cases = {
      {{"my memo.txt"}, "my memo.txt"},
      {{"my", "memo.txt"}, "my memo.txt"},
      {{"memo.txt;>INJECTED"}, "memo.txt;>INJECTED"},
      {{"memo$(>INJECTED).txt"}, "memo$(>INJECTED).txt"},
      {{"`>INJECTED`'\"x"}, "`>INJECTED`'\"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WrapperRun run;
    run.Config({"!OTHER!," + run.recorder()});
    auto before = run.Files();
    Result result = run.Run(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.Calls(), "call [" + c.name + "]\n") << Readable(result.out);
    // Nothing else ran: besides the record and the launch script, no file.
    auto after = run.Files();
    std::vector<std::string> expected = before;
    expected.push_back("calls.txt");
    expected.push_back("work/ZUKIRAEX.BAT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
  }
}

TEST(Wrapper, RunsNothingWhenThisRunWroteNoLaunchScript) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool config;       // whether ZUKIRA.CFG is there
    bool config_dir;   // whether ZUKIRA names an existing directory
  };
  const std::vector<Case> cases = {
      {"no slot taken", {"memo.txt"}, true, true},
      {"configuration not found", {"memo.txt"}, false, true},
      {"stop by the trap", {"memo.txt"}, false, false},
      {"missing-name refusal", {}, true, true},
      {"help", {"--help"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WrapperRun run;
    if (c.config) run.Config({"README," + run.recorder()});
    if (!c.config_dir) run.options().env["ZUKIRA"] = run.dir() / "no-such-dir";
    std::string marker = run.dir() / "MARKER";
    std::string old_script = "touch '" + marker + "'\r\n";
    run.dir().Write("work/ZUKIRAEX.BAT", old_script);
    Result result = run.Run(c.args);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the old launch script ran";
    EXPECT_EQ(run.Calls(), "");
    EXPECT_EQ(ReadFile(run.work("ZUKIRAEX.BAT")), old_script);
  }
}

TEST(Wrapper, OldLaunchScriptGivesWayToTheOneThisRunWrites) {
  WrapperRun run;
  run.Config({"!OTHER!," + run.recorder()});
  std::string marker = run.dir() / "MARKER";
  run.dir().Write("work/ZUKIRAEX.BAT", "touch '" + marker + "'\r\n");
  Result result = run.Run({"notes.doc"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(run.Calls(), "call [notes.doc]\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Wrapper, HelpSwitchesShowTheHelpScreen) {
  const std::string help = BannerLine() + HelpScreen();
  for (std::string_view flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    WrapperRun run;
    run.Config({"!OTHER!," + run.recorder()});
    Result result = run.Run({std::string(flag)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, help) << Readable(result.out);
    EXPECT_EQ(run.Calls(), "");
  }
}

TEST(Wrapper, NoArgumentShowsTheMissingNameRefusal) {
  WrapperRun run;
  run.Config({"!OTHER!," + run.recorder()});
  Result result = run.Run({});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BannerLine() + MissingNameRefusal()) << Readable(result.out);
  EXPECT_EQ(run.Calls(), "");
}

TEST(Wrapper, ExitStatusIsTheCommands) {
  WrapperRun run;
  std::string failing = Executable(run.dir(), "bin/fail7", "exit 7\n");
  run.Config({"MEMO," + failing});
  Result result = run.Run({"memo.txt"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 7);
}

TEST(Wrapper, LaunchLineOfAnotherFormRunsAsWrittenWithSh) {
  // An interpreter of the host that writes a launch line of its own, which
  // is not the command, a blank and the TargetName.
  WrapperRun run;
  std::string marker = run.dir() / "AS-WRITTEN";
  std::string interpreter =
      Executable(run.dir(), "bin/interp",
                 "printf 'touch %s; echo \"$1\" \"$2\" >> %s\\r\\n' '" + marker + "' '" +
                     marker + "' > ZUKIRAEX.BAT\n");
  run.options().env["COMSPEC"] = interpreter;
  run.Config({"MEMO," + run.recorder()});
  Result result = run.Run({"memo.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(run.Calls(), "") << "the chosen command must not run";
  // sh ran the line as written: no arguments were added to it.
  EXPECT_EQ(ReadFile(marker), std::string(" \n"));
}

}  // namespace
}  // namespace zukira::e2e
