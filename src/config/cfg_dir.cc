#include "config/cfg_dir.h"

#include <string>

#include "config/environment.h"
#include "console/text.h"
#include "runtime/print.h"
#include "runtime/step.h"
#include "config/texts.h"

namespace zukira {
namespace {

using texts::kDefaultDirLine;
using texts::kDirectoryIs;
using texts::kVariableGiven;
using texts::kVariableNotSet;
using texts::kVariableOpen;

}  // namespace

std::string CfgDirFor(std::string_view value) {
  return AddSeparator(Normalize(value.empty() ? kDefaultCfgDir : value));
}

void ResolveCfgDir(Run& run, std::string_view variable_name) {
  std::string& dir = run.state.CfgDir;
  std::string value;
  Step(run, [&] { value = LookupEnvironment(run.dos_process.Environment(), variable_name); });
  bool from_environment = false;
  Step(run, [&] { from_environment = !value.empty(); });
  if (from_environment) {
    Step(run, [&] { dir = value; });
    PrintLine(run, Join(kVariableOpen, variable_name, kVariableGiven));
    PrintLine(run, Join(kDirectoryIs, value, "]"));
  } else {
    Step(run, [&] { dir = std::string(kDefaultCfgDir); });
    PrintLine(run, Join(kVariableOpen, variable_name, kVariableNotSet));
    PrintLine(run, kDefaultDirLine);
  }
  Step(run, [&] { dir = Normalize(dir); });
  Step(run, [&] { dir = AddSeparator(dir); });
}

}  // namespace zukira
