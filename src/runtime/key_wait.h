// The key input of the program as steps: the poll of one key and the wait
// for a key. Each poll makes the break check before it runs, like any other
// step.
#pragma once

#include <string>

namespace zukira {

struct Run;

// The next key without waiting: empty when none is waiting. Redirected input
// that is used up takes the ordinary end.
std::string PollKey(Run& run);
// Up to 19 typed-ahead keys thrown away, then one key awaited and discarded.
void WaitKey(Run& run);

}  // namespace zukira
