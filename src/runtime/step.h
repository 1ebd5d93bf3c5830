// The step runner. Every step of every procedure runs through Step: it makes
// the break check, runs the step, and hands an error that the step raises to
// the error trap. When the trap resumes, Step returns and the caller goes on
// with the next step; when it stops, the run ends from inside the trap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "errors/basic_error.h"
#include "runtime/run.h"

namespace zukira {

// Keyboard events taken in order, a pause held, a break request honoured.
[[gnu::cold]] void BreakCheck(Run& run);

// Made before every step: one load of the attention flag, and the check
// itself only when something may be there.
inline void BreakCheckBeforeStep(Run& run) {
  if (run.attention != 0) BreakCheck(run);
}

// Where a raised error goes: the trap, or the untrapped-error end while the
// trap itself is running or before it is armed.
void Settle(Run& run, const BasicError& error);

template <class Action>
void Step(Run& run, Action&& action) {
  BreakCheckBeforeStep(run);
  ++run.steps;
  try {
    std::forward<Action>(action)();
  } catch (const BasicError& error) {
    Settle(run, error);
  }
}

// Steps that have nothing to run, kEach of them times over: the break check
// and the count of each, as Step makes them.
template <unsigned kEach>
inline void EmptySteps(Run& run, std::size_t times) {
  std::uint32_t steps = run.steps;
  auto check = [&run, &steps](unsigned i) {
    if (run.attention != 0) {
      run.steps = steps + i;
      BreakCheck(run);
    }
  };
  for (; times != 0; --times) {
    // The kEach checks one after the other, without a loop of their own.
    [&check]<unsigned... kI>(std::integer_sequence<unsigned, kI...>) {
      (check(kI), ...);
    }(std::make_integer_sequence<unsigned, kEach>{});
    steps += kEach;
  }
  run.steps = steps;
}

}  // namespace zukira
