/*
 * Stands in for the wrapper's host with answers set by the test, and logs the calls made to it.
 * The log is more than a record: interrupted() counts entries in it to decide when a break has
 * come, so the wording and place of each entry matter. A run directory lives in memory as a Hold
 * that registers itself with the host, and RunProgram puts the scripted launch file into it.
 * Results of a run pass to the rest of the wrapper through run_.
 */
#include "support/fake_wrapper_host.h"

#include <cstdio>
#include <utility>

#include "dispatch/launch.h"
#include "wrapper/check/entry_match.h"
#include "wrapper/launch/launch_line.h"

namespace zukira::wrapper {

// A run directory in memory: its files by name; its going is recorded.
class FakeWrapperHost::Hold final : public RunDirectory::Hold {
 public:
  // The host keeps a plain pointer to the current Hold and must outlive it; the destructor clears
  // the pointer and logs how the directory went.
  explicit Hold(FakeWrapperHost& host) : host_(host) { host_.directory_ = this; }
  ~Hold() override {
    host_.calls.push_back(kept_.empty() ? "RunDirectory removed" : "RunDirectory kept " + kept_);
    host_.directory_ = nullptr;
  }
  std::intptr_t handle() const override { return 3; }
  RunDirectory::State Look() const override { return host_.directory_state; }
  std::optional<ScriptBytes> Read(std::string_view name, std::size_t limit) const override {
    host_.calls.push_back("Read " + std::string(name));
    auto file = files.find(std::string(name));
    if (file == files.end()) return std::nullopt;
    return ScriptBytes{.identity = {.present = true, .regular = true},
                       .bytes = file->second.substr(0, limit + 1)};
  }
  bool WriteNew(std::string_view name, std::string_view bytes, std::string*) const override {
    // emplace refuses a name that is already there and leaves its bytes alone; the error text is
    // not filled in.
    return files.emplace(std::string(name), std::string(bytes)).second;
  }
  void Keep(std::string_view name) override { kept_ = name; }

  mutable std::map<std::string, std::string> files;

 private:
  FakeWrapperHost& host_;
  std::string kept_;
};

int FakeWrapperHost::CallsOf(const std::string& word) const {
  int n = 0;
  for (const std::string& call : calls) {
    // Matches the whole first word: "Read" counts "Read x" but not "ReadConfiguration x".
    if (call == word || call.starts_with(word + " ")) ++n;
  }
  return n;
}

void FakeWrapperHost::Prepare() {
  calls.push_back("Prepare");
  run_.tree.program = has_program ? std::optional<std::string>("/usr/libexec/zukira/zukira")
                                  : std::nullopt;
  run_.tree.places = {"/usr/libexec/zukira/zukira", "/src/build/zukira"};
  // A pause needs all three: a host that can pause, an ordinary run, and a pause setting other
  // than never.
  run_.pauses = can_pause && run_.invocation.mode == Mode::kRun &&
                run_.invocation.pause != PauseWhen::kNever;
  run_.convert = false;
}

std::optional<std::string> FakeWrapperHost::BaseNameOf(const std::string& name) const {
  calls.push_back("BaseNameOf " + name);
  return BaseName(name);
}

std::optional<std::string> FakeWrapperHost::Setting(const std::string& name) const {
  auto setting = settings.find(name);
  if (setting == settings.end()) return std::nullopt;
  return setting->second;
}

CfgLocation FakeWrapperHost::LocateCfg() const {
  calls.push_back("LocateCfg");
  CfgLocation where;
  where.cfg_dir = "A:\\";
  where.dos_path = "A:\\ZUKIRA.CFG";
  where.host_dir = "/home/me/.config/zukira";
  // The directory fields are filled either way; only the file itself turns into an error when no
  // configuration is set.
  if (cfg) {
    where.file.value = kCfgPath;
  } else {
    where.file.error = platform::DosError::kFileNotFound;
  }
  return where;
}

CfgReadEnd FakeWrapperHost::ReadConfiguration(
    const std::string& host_path, const std::function<void(LineReader::Source)>& use) {
  calls.push_back("ReadConfiguration " + host_path);
  // The call is logged above, so a break set after "ReadConfiguration" already strikes in this
  // call. An interruption outranks a refusal, and a refusal outranks a missing file; use runs only
  // when none of them applies.
  if (interrupted()) return {.how = CfgRead::kInterrupted};
  if (refusal) return {.how = CfgRead::kRefused, .refusal = refusal};
  if (!cfg) return {.how = CfgRead::kCannotOpen};
  use(BytesSource(*cfg));
  return {};
}

std::optional<RunDirectory> FakeWrapperHost::MakeRunDirectory(std::string* why) {
  calls.push_back("MakeRunDirectory");
  if (!directory_made) {
    if (why != nullptr) *why = "/run/user/1000: No space left on device";
    return std::nullopt;
  }
  // Numbered so that each directory of one host has its own path; a failed attempt uses up no
  // number.
  return RunDirectory(kRunDirectory + std::to_string(++directories_),
                      std::make_unique<Hold>(*this));
}

bool FakeWrapperHost::RunProgram(const std::string& argument, const RunDirectory& dir) {
  calls.push_back("RunProgram " + argument + " in " + dir.path());
  // Cleared first, so that a run that fails does not leave the screen or the end of an earlier one
  // behind.
  run_.kept_screen.clear();
  run_.program_end.reset();
  if (!program_runs) {
    Say("the program was ended by signal 9 (Killed); no command was run");
    return false;
  }
  if (KeepsScreen(run_.invocation, run_.pauses)) run_.kept_screen = screen;
  // Written only while a run directory is held, and over any file of that name.
  if (script && directory_ != nullptr) directory_->files[std::string(kLaunchScript)] = *script;
  run_.program_end = end;
  return true;
}

void FakeWrapperHost::ShowKeptScreen() {
  if (run_.kept_screen.empty()) return;
  calls.push_back("ShowKeptScreen");
  // The exchange empties the kept screen, so a second call neither prints nor logs.
  std::fputs(std::exchange(run_.kept_screen, {}).c_str(), stderr);
}

int FakeWrapperHost::RunCommand(const std::string& command, const std::string& name,
                                bool dry_run, bool last) {
  calls.push_back("RunCommand " + command + " " + name + (dry_run ? " (dry run)" : "") +
                  (last ? " (last)" : ""));
  // A dry run succeeds whatever status the test has set.
  return dry_run ? 0 : command_status;
}

bool FakeWrapperHost::interrupted() const {
  // Worked out from the log each time: with break_after "RunCommand" and break_count 2, it turns
  // true once the second RunCommand is logged and stays so while the log is kept.
  return break_after && CallsOf(*break_after) >= break_count;
}

void FakeWrapperHost::SayInterrupted() {
  calls.push_back("SayInterrupted");
  Say("interrupted; no command was run");
}

// Shows the prompt and returns at once, as if the key had been pressed.
void FakeWrapperHost::WaitForKey(const std::function<void()>& prompt) {
  calls.push_back("WaitForKey");
  prompt();
}

int FakeWrapperHost::RunCheck(const std::optional<std::string>& file) {
  calls.push_back("RunCheck" + (file ? " " + *file : std::string()));
  // A fixed status, whatever the file; a test can tell it from the 0 of RunInit and RunEdit.
  return 1;
}

int FakeWrapperHost::RunInit() {
  calls.push_back("RunInit");
  return 0;
}

int FakeWrapperHost::RunEdit() {
  calls.push_back("RunEdit");
  return 0;
}

}  // namespace zukira::wrapper
