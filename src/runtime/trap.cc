#include <string>

#include "runtime/ends.h"
#include "runtime/print.h"
#include "runtime/step.h"
#include "runtime/texts.h"

namespace zukira {

void BreakCheck(Run& run) {
  Console& con = run.con;
  con.PumpKeyboard();
  if (!con.keyboard().has_requests()) return;
  while (true) {
    for (int toggles = con.keyboard().TakeEchoToggles(); toggles > 0;
         --toggles) {
      con.ToggleEcho();
    }
    if (!con.keyboard().paused()) break;
    // A pause holds the program here until the key that ends it.
    con.WaitForInput();
    con.PumpKeyboard();
  }
  if (con.keyboard().TakeBreakRequest()) BreakEnd(run);
}

void Settle(Run& run, const BasicError& error) {
  TrapState& trap = run.trap;
  std::string number = std::to_string(error.number());
  if (trap.active) UntrappedEnd(run, std::string(texts::kErrorInTrap) + number);
  // The main sequence arms the trap with its first step, so only a step
  // driven on its own can come here.
  if (!trap.armed) {
    UntrappedEnd(run, std::string(texts::kErrorBeforeArming) + number);
  }
  trap.active = true;
  trap.current_error = error.number();
  trap.stopped_at_step = run.steps;
  ErrorTrap(run);
}

void ArmErrorTrap(Run& run) { run.trap.armed = true; }

void ErrorTrap(Run& run) {
  ProgramState& s = run.state;
  TrapState& trap = run.trap;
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
