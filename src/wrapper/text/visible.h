// Texts from files, names and settings shown in the wrapper's own messages:
// every control character is shown as a picture, so that no byte of a file
// can reach the terminal as a command.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace zukira::wrapper {

// CP932 text (a head, a command) in the host charset, character by
// character as the program's screen shows it.
std::string VisibleCp932(std::string_view cp932,
                         const platform::HostCharset& charset);

// Host text (a path, a name as typed). In a UTF-8 locale, bytes that are not
// UTF-8 become U+FFFD, and C0 and C1 controls and DEL become pictures (U+2400
// and on) or U+FFFD.
std::string VisibleHostText(std::string_view host,
                            const platform::HostCharset& charset);

}  // namespace zukira::wrapper
