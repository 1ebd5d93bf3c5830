#include "runtime/trap.h"

#include "runtime/ends.h"
#include "runtime/print.h"
#include "runtime/step.h"
#include "runtime/texts.h"

namespace zukira {

void ArmErrorTrap(Run& run) { run.trap.armed = true; }

void ErrorTrap(Run& run) {
  ProgramState& s = run.state;
  TrapState& trap = run.trap;
  // CfgMissing tells LoadCfg, which resumes after a NO.53 of its open, that
  // the open failed (cfg_file.cc).
  Step(run, [&] { s.CfgMissing = 1; });
  Step(run, [&] { s.ErrNo = trap.current_error; });
  bool resume = false;
  Step(run, [&] { resume = s.ErrNo == err::kFileNotFound; });
  if (resume) {
    // The step after the failing one comes next: Step returns to its caller.
    trap.current_error = 0;
    trap.active = false;
    return;
  }
  PrintZoned(run, texts::kTrapText);
  PrintNumberLine(run, trap.current_error);
  StopEnd(run);
}

}  // namespace zukira
