// Where the wrapper finds its program and catalogs: the first tree whose
// program the host accepts, else the first tree's catalogs. And the run over
// several names: the first status that is not 0, and no name after a break.
#include "wrapper/run/wrapper_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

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

// The host's break poll is a plain function: what it answers is kept here.
// How many names are begun before a break comes (none: no break).
std::optional<int> names_before_break;
int names_begun = 0;
bool BreakCame() { return names_before_break && names_begun >= *names_before_break; }

// A host without the program: a name whose base name is empty ends in the
// wrong-use status, any other in nothing run, and no run goes further.
class NoProgramHost final : public WrapperHost {
 public:
  void Prepare(const Invocation&) override { ++prepared; }
  const platform::HostCharset& charset() const override { return charset_; }
  std::optional<std::string> BaseNameOf(const std::string& name) const override {
    ++names_begun;
    asked.push_back(name);
    if (name.empty()) return std::nullopt;
    return name;
  }
  bool has_program() const override { return false; }
  void SayProgramNotFound() override { ++not_found; }
  void SaySettingNotes() override { ++setting_notes; }
  bool RunProgram(const std::string&, const RunDirectory&) override {
    ADD_FAILURE() << "the program was started";
    return false;
  }
  std::optional<platform::EndReport> program_end() const override { return std::nullopt; }
  void ShowKeptScreen() override {}
  void DropKeptScreen() override {}
  bool pauses() const override { return false; }
  void WaitForKey(const std::function<void()>& prompt) override { prompt(); }
  Poll interrupted() const override { return BreakCame; }
  void SayInterrupted() override {}
  std::optional<CommandSearch> command_search() const override { return std::nullopt; }
  int RunCheck(const std::optional<std::string>&) override { return 0; }
  int RunInit() override { return 0; }
  int RunEdit() override { return 0; }
  int RunCommand(const std::string&, const std::string&, bool, bool) override {
    ADD_FAILURE() << "a command was run";
    return 0;
  }

  int prepared = 0;
  int not_found = 0;
  int setting_notes = 0;
  mutable std::vector<std::string> asked;

 private:
  platform::HostCharset charset_ = platform::HostCharset::Utf8();
};

struct NamesCase {
  const char* label;
  std::vector<std::string> args;
  std::optional<int> break_after;
  int status;
  std::vector<std::string> asked;
};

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
    names_before_break = c.break_after;
    names_begun = 0;
    NoProgramHost host;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWrapper(host, c.args), c.status) << c.label;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.asked, c.asked) << c.label;
    EXPECT_EQ(host.prepared, 1) << c.label;
    EXPECT_EQ(host.setting_notes, 1) << c.label;
  }
  names_before_break.reset();
}

}  // namespace
}  // namespace zukira::wrapper
