// A host in memory for the wrapper's rules (wrapper/run/wrapper_host.h), as
// FakeDos is a machine in memory for the program. The test sets what the
// host has: the program or none, the configuration, the launch script that
// the program leaves, a break and when it comes, the command's status. The
// host records each thing asked of it, in order, as one line ("RunProgram
// memo.txt /BAT", "RunCommand cat memo.txt"), so that a test can say what
// ran, on what, and what never did; a kept screen that it shows goes to
// standard error, as a host's does.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/end_report.h"
#include "wrapper/run/wrapper_host.h"

namespace zukira::wrapper {

class FakeWrapperHost final : public WrapperHost {
 public:
  // The host paths that it shows: the configuration's, and that of each run
  // directory, numbered as they are made.
  static constexpr const char* kCfgPath = "/home/me/.config/zukira/ZUKIRA.CFG";
  static constexpr const char* kRunDirectory = "/run/user/1000/zukira.";

  // The run that it carries is its own; has_program is given to it at
  // Prepare, as a host finds its program before the rules begin.
  FakeWrapperHost() : WrapperHost(run_) {}

  // What the host has.
  bool has_program = true;                // the program is found
  std::optional<std::string> cfg;         // ZUKIRA.CFG's bytes; none: no file
  std::optional<CfgRefusal> refusal;      // nothing may be run from ZUKIRA.CFG
  bool directory_made = true;             // a run directory can be made
  RunDirectory::State directory_state = RunDirectory::State::kThere;  // once made
  bool program_runs = true;               // the program starts and ends by itself
  std::optional<std::string> script;      // what it leaves as ZUKIRAEX.BAT
  std::string screen;                     // what it shows (kept with -q)
  std::optional<platform::EndReport> end = platform::EndReport{};  // its end report
  bool can_pause = false;                 // a key can be waited for
  std::optional<CommandSearch> search;    // how commands are found; none: not looked for
  int command_status = 0;                 // what the command ends with
  std::map<std::string, std::string> settings;
  platform::DriveMap drive_map;
  // A break comes once the call that begins with break_after has been made
  // break_count times ("RunProgram"): from then on interrupted() says so.
  std::optional<std::string> break_after;
  int break_count = 1;

  // Every call asked of the host, in order.
  mutable std::vector<std::string> calls;

  // The calls that begin with the word.
  int CallsOf(const std::string& word) const;

  void Prepare() override;
  std::optional<std::string> BaseNameOf(const std::string& name) const override;
  std::optional<std::string> Setting(const std::string& name) const override;
  const platform::DriveMap& drives() const override { return drive_map; }
  CfgLocation LocateCfg() const override;
  CfgReadEnd ReadConfiguration(const std::string& host_path,
                               const std::function<void(LineReader::Source)>& use) override;
  std::optional<RunDirectory> MakeRunDirectory(std::string* why) override;
  bool RunProgram(const std::string& argument, const RunDirectory& dir) override;
  void ShowKeptScreen() override;
  std::optional<CommandSearch> command_search() const override { return search; }
  int RunCommand(const std::string& command, const std::string& name, bool dry_run,
                 bool last) override;
  bool interrupted() const override;
  void SayInterrupted() override;
  void WaitForKey(const std::function<void()>& prompt) override;
  int RunCheck(const std::optional<std::string>& file) override;
  int RunInit() override;
  int RunEdit() override;

 private:
  class Hold;

  WrapperRun run_;
  int directories_ = 0;
  Hold* directory_ = nullptr;  // the run directory, while it is there
};

}  // namespace zukira::wrapper
