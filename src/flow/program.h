// One run of the program on a machine, from the console set-up to the exit
// status, which is 0 on every end.
#pragma once

#include "platform/dos.h"

namespace zukira {

int RunProgram(platform::Dos& dos);

}  // namespace zukira
