#include "runtime/print.h"

#include "runtime/ends.h"
#include "runtime/step.h"

namespace zukira {

void PrintLine(Run& run, std::string_view text) {
  Step(run, [&] { run.con.Line(text); });
}

void PrintText(Run& run, std::string_view text) {
  Step(run, [&] { run.con.Text(text); });
}

void PrintZoned(Run& run, std::string_view text) {
  Step(run, [&] { run.con.Zoned(text); });
}

void PrintNumberLine(Run& run, std::int16_t number) {
  Step(run, [&] { run.con.NumberLine(number); });
}

std::string PollKey(Run& run) {
  PolledKey polled;
  Step(run, [&] { polled = run.con.Poll(); });
  if (polled.input_ended) OrdinaryEnd(run);
  return polled.key;
}

void WaitKey(Run& run) {
  constexpr int kTypedAheadDropped = 19;
  for (int i = 1; i <= kTypedAheadDropped; ++i) PollKey(run);
  std::string key;
  Step(run, [&] { key.clear(); });
  while (true) {
    key = PollKey(run);
    if (!key.empty()) break;
    // Nothing waiting: sleep until a key or a signal arrives, then poll on,
    // with the break check before the poll. A request that the poll itself
    // took (a break typed just now) goes to that break check at once.
    if (run.con.stdin_is_console() && !run.con.keyboard().has_requests()) {
      run.con.WaitForInput();
    }
  }
}

}  // namespace zukira
