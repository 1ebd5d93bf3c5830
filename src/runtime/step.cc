#include "runtime/step.h"

#include <string>

#include "runtime/ends.h"
#include "runtime/texts.h"
#include "runtime/trap.h"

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
  if (trap.active) {
    UntrappedEnd(run, std::string(texts::kErrorInTrap) + number, error.number());
  }
  // The main sequence arms the trap with its first step, so only a step
  // driven on its own can come here.
  if (!trap.armed) {
    UntrappedEnd(run, std::string(texts::kErrorBeforeArming) + number, error.number());
  }
  trap.active = true;
  trap.current_error = error.number();
  trap.stopped_at_step = run.steps;
  ErrorTrap(run);
}

}  // namespace zukira
