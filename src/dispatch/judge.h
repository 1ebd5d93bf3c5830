// Head matching: the first slot of HeadTable whose Head is the catch-all
// "!OTHER!" or a prefix of TargetName gives LaunchLine for the launch step.
// The tests of a head are those of config/entry.h, which the wrapper's
// choice of the entry and its check share.
#pragma once

#include "config/entry.h"

namespace zukira {

struct Run;

void JudgeHead(Run& run);

}  // namespace zukira
