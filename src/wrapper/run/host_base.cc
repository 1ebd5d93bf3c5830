/*
 * Passes the steps that both hosts share to free functions, filling in what these need from the
 * run's state. Only ShowKeptScreen does work of its own, on the bytes that a host's RunProgram
 * gathered.
 */
#include "wrapper/run/host_base.h"

#include <cstdio>

#include "wrapper/check/check.h"
#include "wrapper/init/init.h"
#include "wrapper/system/write.h"
#include "wrapper/text/output.h"

namespace zukira::wrapper {

std::optional<std::string> HostBase::Setting(const std::string& name) const {
  return HostSetting(name);
}

const platform::DriveMap& HostBase::drives() const { return HostDrives(); }

// The qualified name reaches the free function; a bare LocateCfg would find this member, which
// takes no argument.
CfgLocation HostBase::LocateCfg() const { return wrapper::LocateCfg(run().charset); }

CfgReadEnd HostBase::ReadConfiguration(const std::string& host_path,
                                       const std::function<void(LineReader::Source)>& use) {
  // Handed over as a callable, so each call asks the host afresh whether a break has come.
  return wrapper::ReadConfiguration(host_path, [this] { return interrupted(); }, use);
}

std::optional<RunDirectory> HostBase::MakeRunDirectory(std::string* why) {
  return RunDirectory::Make(RunDirectory::Purpose::kRun, why);
}

void HostBase::ShowKeptScreen() {
  WrapperRun& run = this->run();
  if (run.kept_screen.empty()) return;
  std::fflush(stderr);
  // The last line ended ("*Break*" has no line end), so that the reason
  // after it stands on a line of its own.
  std::string text =
      run.convert ? OutputConverter(run.charset).FeedAll(run.kept_screen) : run.kept_screen;
  if (!text.empty() && text.back() != '\n') text += '\n';
  WriteToError(text);
  // A second call then finds nothing and returns early, so no screen is shown twice.
  run.kept_screen.clear();
}

int HostBase::RunCheck(const std::optional<std::string>& file) {
  return wrapper::RunCheck(file, run().invocation.quiet);
}

int HostBase::RunInit() { return wrapper::RunInit(run().self_dir, run().invocation.quiet); }

}  // namespace zukira::wrapper
