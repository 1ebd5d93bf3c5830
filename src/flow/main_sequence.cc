#include "flow/main_sequence.h"

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "console/text.h"
#include "dispatch/judge.h"
#include "flow/help.h"
#include "flow/texts.h"
#include "runtime/ends.h"
#include "runtime/key_wait.h"
#include "runtime/print.h"
#include "runtime/step.h"
#include "runtime/trap.h"

namespace zukira {
namespace {

using texts::kBanner;
using texts::kGiveFileName;
using texts::kHitAnySpaced;
using texts::kNoFileName;
using texts::kStartRefusal;
using texts::kUsage;

[[noreturn]] void StartRefusal(Run& run) {
  PrintLine(run, kStartRefusal);
  PrintLine(run, kHitAnySpaced);
  WaitKey(run);
  EndProgram(run);
}

[[noreturn]] void MissingNameRefusal(Run& run) {
  PrintLine(run, kNoFileName);
  PrintLine(run, kGiveFileName);
  PrintLine(run, kUsage);
  PrintLine(run, kHitAnySpaced);
  WaitKey(run);
  EndProgram(run);
}

}  // namespace

std::string CommandArgument(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) start = tail.size();
  std::string_view rest = tail.substr(start);
  // The length 2 is given explicitly because a plain C string would end at the NUL. With neither
  // byte present, the whole rest is copied.
  std::string_view copy = rest.substr(0, rest.find_first_of(std::string_view("\0\r", 2)));
  // The limit applies to the raw copy, before upper-casing and normalising.
  if (copy.size() > kMaxTextLength) Raise(err::kOutOfStringSpace);
  return Normalize(UpperCaseHalfWidthLetters(copy));
}

std::string CutBeforeSwitch(std::string_view argument, std::int16_t bat_pos) {
  // For "A.TXT /BAT" the position is 7, so the six characters "A.TXT " remain, blank included.
  // MainSequence has already ended the run for positions 0 and 1.
  return std::string(argument.substr(0, static_cast<std::size_t>(bat_pos - 1)));
}

void ShowBanner(Run& run) { PrintLine(run, kBanner); }

void GetCommandLine(Run& run) {
  run.state.CmdArg = CommandArgument(run.dos_process.CommandTail());
}

void MainSequence(Run& run) {
  ProgramState& s = run.state;
  Step(run, [&] { ArmErrorTrap(run); });
  Step(run, [&] { s.CfgName = std::string(kConfigFileName); });
  Step(run, [&] { ShowBanner(run); });
  Step(run, [&] { GetCommandLine(run); });
  Step(run, [&] { s.BatPos = Find(s.CmdArg, kBatSwitch); });
  Step(run, [&] {
    if (s.BatPos == 0) StartRefusal(run);
  });
  Step(run, [&] {
    if (s.BatPos == 1) MissingNameRefusal(run);
  });
  Step(run, [&] { s.CmdArg = CutBeforeSwitch(s.CmdArg, s.BatPos); });
  Step(run, [&] {
    // Searched after the cut, so only text before the switch counts; a match at any position shows
    // the help, "/HELP" included.
    if (Find(s.CmdArg, "/?") > 0 || Find(s.CmdArg, "/H") > 0) {
      ShowHelp(run);
      EndProgram(run);
    }
  });
  Step(run, [&] { s.TargetName = s.CmdArg; });
  Step(run, [&] { ResolveCfgDir(run, kConfigVariable); });
  Step(run, [&] { LoadCfg(run); });
  Step(run, [&] { JudgeHead(run); });
  EndProgram(run);
}

}  // namespace zukira
