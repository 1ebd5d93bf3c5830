#include "runtime/key_wait.h"

#include "runtime/ends.h"
#include "runtime/step.h"

namespace zukira {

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
