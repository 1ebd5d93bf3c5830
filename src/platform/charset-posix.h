// What the charset of a POSIX host (charset-posix.cc) gives that host's
// other files besides charset.h.
#pragma once

namespace zukira::platform {

// Takes LC_CTYPE from the environment, once, for the C library's character
// functions (mbrtowc, wcwidth).
void TakeEnvironmentLocale();

}  // namespace zukira::platform
