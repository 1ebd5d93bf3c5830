// The error trap of the run: armed by the main sequence's first step, and
// from then on the handler of every error a step raises.
#pragma once

#include "runtime/run.h"

namespace zukira {

// Arms the trap: from now on every raised error goes to ErrorTrap.
void ArmErrorTrap(Run& run);

// The one error handler of the run. Resumes after error 53; prints the trap
// line and stops for every other number.
void ErrorTrap(Run& run);

}  // namespace zukira
