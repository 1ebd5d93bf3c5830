// A write to standard error that is whole or fails, the same call on every
// host (write-posix.cc, write-win32.cc).
#pragma once

#include <string_view>

namespace zukira::wrapper {

// Writes all of the bytes to standard error; false once its reader has
// gone.
bool WriteToError(std::string_view bytes);

}  // namespace zukira::wrapper
