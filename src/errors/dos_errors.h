// What each DOS outcome means as an error number of this program.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"

namespace zukira {

std::int16_t ErrorNumberFor(platform::DosError error);

}  // namespace zukira
