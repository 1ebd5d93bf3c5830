// The ways a run ends. Every end finishes the run where it is taken: the open
// files closed, the closing prompt after a report, the console restored, and
// the program ended through the machine with exit status 0. No end unwinds
// the stack: the steps in between are simply never resumed.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/end_report.h"
#include "runtime/run.h"

namespace zukira {

// The ends as the caller learns them: every end but the ordinary one comes
// after a report, and shows the closing prompt on the console.
using EndKind = platform::EndReport::End;

// Files closed, console restored, exit status 0.
[[noreturn]] void OrdinaryEnd(Run& run);
// "End the program" where a procedure says so: a step like any other, so the
// break check comes first (a break typed with the last key is honoured).
[[noreturn]] void EndProgram(Run& run);
// The stop report, then the end after a report.
[[noreturn]] void StopEnd(Run& run);
// "*Break*" where the cursor stands, then the end after a report.
[[noreturn]] void BreakEnd(Run& run);
// The untrapped-error report with its one-line message, which names the
// error, then the end after a report.
[[noreturn]] void UntrappedEnd(Run& run, std::string_view message, std::int16_t error);
void WriteUntrappedReport(Run& run, std::string_view message);

// The common tail of every end, then the program's end with exit status 0,
// the caller told which end it was and the error that stopped the run (0
// for none). Should finishing itself fail, the console is still restored.
[[noreturn]] void FinishRun(Run& run, EndKind kind, std::int16_t error = 0);

}  // namespace zukira
