#include "config/cfg_file.h"

#include <array>
#include <optional>
#include <string>

#include "config/line_reader.h"
#include "config/texts.h"
#include "console/text.h"
#include "errors/dos_errors.h"
#include "runtime/ends.h"
#include "runtime/key_wait.h"
#include "runtime/print.h"
#include "runtime/step.h"

namespace zukira {
namespace {

using texts::kBeyondIgnored;
using texts::kCapacityReached;
using texts::kEmptyTable;
using texts::kHeading;
using texts::kNotFound;
using texts::kNotFoundName;
using texts::kNotFoundNameEnd;
using texts::kNotFoundRest;

[[noreturn]] void NotFoundReport(Run& run) {
  PrintLine(run, kNotFound);
  PrintLine(run, Join(kNotFoundName, run.state.CfgName, kNotFoundNameEnd));
  for (std::string_view line : kNotFoundRest) PrintLine(run, line);
  WaitKey(run);
  EndProgram(run);
}

[[noreturn]] void EmptyTableReport(Run& run) {
  for (std::string_view line : kEmptyTable) PrintLine(run, line);
  WaitKey(run);
  EndProgram(run);
}

}  // namespace

void LoadCfg(Run& run) {
  ProgramState& s = run.state;
  std::int16_t file_number = 0;
  Step(run, [&] { file_number = run.files.FreeNumber(); });
  // A failed open (NO.53) goes to the error trap, which sets CfgMissing to 1
  // and resumes at the step after the open (trap.cc).
  Step(run, [&] { s.CfgMissing = 0; });
  Step(run, [&] {
    auto opened = run.dos_files.OpenRead(Join(s.CfgDir, s.CfgName));
    if (!opened.ok()) Raise(ErrorNumberFor(opened.error));
    run.files.Attach(file_number, *opened.value);
  });
  Step(run, [&] {
    if (s.CfgMissing == 1) NotFoundReport(run);
  });
  PrintLine(run, kHeading);

  std::int16_t next_slot = 0;
  Step(run, [&] { next_slot = 1; });
  LineReader reader(run.dos_files, run.files.HandleOf(file_number).value());
  std::string_view line;
  while (true) {
    // Comment lines read so far are passed over a run at a time; each still
    // takes the three steps of a line below (a byte remains, the line is
    // read, it is a comment), with nothing left to do in them.
    while (std::size_t quoted = reader.SkipQuotedLines()) EmptySteps<3>(run, quoted);
    bool more = false;
    Step(run, [&] { more = reader.HasByte(); });
    if (!more) break;
    Step(run, [&] { line = reader.ReadLine(); });
    bool entry = false;
    Step(run, [&] { entry = ClassifyLine(line) == LineKind::kEntry; });
    if (!entry) continue;
    const EntryParts parts = *SplitEntry(line);
    Step(run, [&] { s.HeadTable.HeadOf(next_slot) = parts.head; });
    Step(run, [&] { s.HeadTable.CommandOf(next_slot) = parts.command; });
    PrintLine(run, Join(" ", line));
    Step(run, [&] { ++next_slot; });
    bool full = false;
    Step(run, [&] { full = next_slot >= kHeadTableSlots; });
    if (full) {
      PrintLine(run, kCapacityReached);
      PrintLine(run, kBeyondIgnored);
      break;
    }
  }
  bool empty = false;
  Step(run, [&] { empty = next_slot == 1; });
  if (empty) EmptyTableReport(run);
}

}  // namespace zukira
