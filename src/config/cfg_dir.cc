#include "config/cfg_dir.h"

#include <string>

#include "config/environment.h"
#include "console/sjis.h"
#include "console/text.h"
#include "runtime/print.h"
#include "runtime/step.h"

namespace zukira {
namespace {

const std::string kVariableOpen = Sjis(u8"  [環境変数 ");
const std::string kVariableGiven = Sjis(u8"により、CFGﾃﾞｨﾚｸﾄﾘ が指定されました]");
const std::string kDirectoryIs = Sjis(u8"  [CFGﾃﾞｨﾚｸﾄﾘ : ");
const std::string kVariableNotSet = Sjis(u8" が指定されていません");
const std::string kDefaultDirLine = Sjis(u8"   CFGﾃﾞｨﾚｸﾄﾘは、初期値(A:\\)になります]");

}  // namespace

std::string CfgDirFor(std::string_view value) {
  return AddSeparator(Normalize(value.empty() ? kDefaultCfgDir : value));
}

void ResolveCfgDir(Run& run, std::string_view variable_name) {
  std::string& dir = run.state.CfgDir;
  std::string value;
  Step(run, [&] { value = LookupEnvironment(run.dos.Environment(), variable_name); });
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
