// The help screen: fourteen fixed lines, then a key wait.
#pragma once

namespace zukira {

struct Run;

void ShowHelp(Run& run);

}  // namespace zukira
