#include "runtime/ends.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/texts.h"
#include "runtime/step.h"

namespace zukira {
namespace {

// The location line names the place where the run stopped: this program's
// module and, as the address, the number of the step that was running.
constexpr std::string_view kModuleName = "ZUKIRA07";
constexpr unsigned kCodeSegment = 0x1000;

std::string LocationLine(std::uint32_t step) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X",
                (kCodeSegment + (step >> 16)) & 0xFFFFu, step & 0xFFFFu);
  std::string line = "line=0  module=";
  line += kModuleName;
  line += " at address ";
  line += address;
  line += "\r\n";
  return line;
}

}  // namespace

void OrdinaryEnd(Run& run) { FinishRun(run, EndKind::kOrdinary); }

void EndProgram(Run& run) {
  BreakCheckBeforeStep(run);
  OrdinaryEnd(run);
}

void StopEnd(Run& run) {
  run.dos_console.WriteReport("\r\n\r\nSTOP\r\n");
  run.dos_console.WriteReport(LocationLine(run.trap.stopped_at_step));
  FinishRun(run, EndKind::kStop, run.trap.current_error);
}

void BreakEnd(Run& run) {
  run.con.DropTypedKeys();
  run.dos_console.WriteReport("*Break*");
  FinishRun(run, EndKind::kBreak);
}

void WriteUntrappedReport(Run& run, std::string_view message) {
  // CR LF, the message, CR LF, the location line with its own CR LF: the
  // closing prompt's CR LF then leaves one empty line, as after a stop.
  run.dos_console.WriteReport("\r\n");
  run.dos_console.WriteReport(message);
  run.dos_console.WriteReport("\r\n");
  run.dos_console.WriteReport(LocationLine(run.steps));
}

void UntrappedEnd(Run& run, std::string_view message, std::int16_t error) {
  WriteUntrappedReport(run, message);
  FinishRun(run, EndKind::kUntrapped, error);
}

void FinishRun(Run& run, EndKind kind, std::int16_t error) {
  try {
    run.files.CloseAll(run.dos_files);
    if (kind != EndKind::kOrdinary && run.con.stdin_is_console() &&
        run.con.stdout_is_console()) {
      run.dos_console.WriteReport("\r\n");
      run.dos_console.WriteReport(texts::kClosingPrompt);
      run.con.ClosingWait();
      run.dos_console.WriteReport("\r\n");
    }
    run.con.Restore();
  } catch (...) {
    try {
      run.con.Restore();
    } catch (...) {
    }
  }
  run.dos_process.ReportEnd({kind, error, run.con.keyboard().saw_ctrl_copy()});
  run.dos_process.Exit(0);
  std::abort();  // not reached: a machine's Exit never returns
}

}  // namespace zukira
