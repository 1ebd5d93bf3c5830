/*
 * Chooses the command for the target name and launches it with that name added after a blank. The
 * slots are tried in order and the first fit wins, so a catch-all head hides every entry behind
 * it. If nothing fits, two messages are printed and the program ends.
 */
#include "dispatch/judge.h"

#include <string>

#include "config/entry.h"
#include "console/text.h"
#include "dispatch/launch.h"
#include "dispatch/texts.h"
#include "runtime/ends.h"
#include "runtime/print.h"
#include "runtime/step.h"

namespace zukira {
namespace {

using texts::kCatchAllTaken;
using texts::kHeadFound;
using texts::kJudging;
using texts::kNoCatchAll;
using texts::kNoFit;

}  // namespace

void JudgeHead(Run& run) {
  const ProgramState& s = run.state;
  HeadTable& table = run.state.HeadTable;
  PrintLine(run, "");
  PrintLine(run, kJudging);

  std::int16_t chosen = 0;
  std::int16_t slot = 0;
  std::string head;
  std::string LaunchLine;
  Step(run, [&] {
    // The walk starts at slot 1, which leaves 0 free to mean that nothing was chosen.
    chosen = 0;
    slot = 1;
  });
  // The walk ends at the first empty Head; slot 19 is always empty.
  while (true) {
    bool empty = false;
    Step(run, [&] { empty = table.HeadOf(slot).empty(); });
    if (empty) break;
    Step(run, [&] { head = table.HeadOf(slot); });
    bool catch_all = false;
    Step(run, [&] { catch_all = head == kCatchAllHead; });
    bool prefix = false;
    if (!catch_all) Step(run, [&] { prefix = IsPrefix(head, s.TargetName); });
    if (catch_all || prefix) {
      PrintLine(run, Join(catch_all ? kCatchAllTaken : kHeadFound, head, "]"));
      Step(run, [&] {
        LaunchLine = Join(table.CommandOf(slot), " ", s.TargetName);
      });
      Step(run, [&] { chosen = slot; });
      break;
    }
    Step(run, [&] { ++slot; });
  }
  bool none = false;
  Step(run, [&] { none = chosen == 0; });
  if (none) {
    PrintLine(run, kNoFit);
    PrintLine(run, kNoCatchAll);
    // This call must not return, or LaunchStep would run with an empty line.
    EndProgram(run);
  }
  LaunchStep(run, LaunchLine);
}

}  // namespace zukira
