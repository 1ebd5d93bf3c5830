// The ways a run ends. Each end unwinds to the top of the run as a RunEnd,
// where FinishRun closes the files, shows the closing prompt after a report
// and restores the console; the exit status is 0 on every end.
#pragma once

#include <string_view>

#include "runtime/run.h"

namespace zukira {

struct RunEnd {
  enum class Kind { kOrdinary, kAfterReport };
  Kind kind;
};

// Files closed, console restored, exit status 0.
[[noreturn]] void OrdinaryEnd(Run& run);
// "End the program" where a procedure says so: a step like any other, so the
// break check comes first (a break typed with the last key is honoured).
[[noreturn]] void EndProgram(Run& run);
// The stop report, then the end after a report.
[[noreturn]] void StopEnd(Run& run);
// "*Break*" where the cursor stands, then the end after a report.
[[noreturn]] void BreakEnd(Run& run);
// The untrapped-error report with its one-line message, then the end after
// a report.
[[noreturn]] void UntrappedEnd(Run& run, std::string_view message);
void WriteUntrappedReport(Run& run, std::string_view message);

// The common tail of every end.
void FinishRun(Run& run, RunEnd::Kind kind);

}  // namespace zukira
