#include "flow/program.h"

#include <new>

#include "flow/main_sequence.h"
#include "flow/texts.h"
#include "runtime/ends.h"

namespace zukira {
namespace {

using texts::kInternalError;
using texts::kNoMemory;

}  // namespace

int RunProgram(platform::Dos& dos) {
  Run run(dos);
  run.con.SetUp();
  try {
    MainSequence(run);
  } catch (const platform::ProgramEnded& end) {
    // A machine that is no process of its own ends the program this way.
    return end.code;
  } catch (...) {
    // Whatever escapes the trap is an untrapped error: its report, then the
    // end after a report. Every numbered error goes through the step runner
    // to the trap, so what comes here is a failure of the machinery itself.
    try {
      try {
        throw;
      } catch (const std::bad_alloc&) {
        WriteUntrappedReport(run, kNoMemory);
      } catch (...) {
        WriteUntrappedReport(run, kInternalError);
      }
    } catch (...) {
      // Not even the report could be written; the end still follows.
    }
  }
  try {
    FinishRun(run, EndKind::kUntrapped);
  } catch (const platform::ProgramEnded& end) {
    return end.code;
  }
}

}  // namespace zukira
