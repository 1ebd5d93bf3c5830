#include "flow/program.h"

#include <new>

#include "console/sjis.h"
#include "flow/main_sequence.h"
#include "runtime/ends.h"

namespace zukira {
namespace {

const std::string kNoMemory = Sjis(u8"メモリが足りません");
const std::string kInternalError = Sjis(u8"内部エラーです");

}  // namespace

int RunProgram(platform::Dos& dos) {
  Run run(dos);
  run.con.SetUp();
  RunEnd::Kind kind = RunEnd::Kind::kOrdinary;
  try {
    MainSequence(run);
  } catch (const RunEnd& end) {
    kind = end.kind;
  } catch (...) {
    // Whatever escapes the trap is an untrapped error: its report, then the
    // end after a report. Every numbered error goes through the step runner
    // to the trap, so what comes here is a failure of the machinery itself.
    kind = RunEnd::Kind::kAfterReport;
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
    FinishRun(run, kind);
  } catch (...) {
    try {
      run.con.Restore();
    } catch (...) {
    }
  }
  return 0;
}

}  // namespace zukira
