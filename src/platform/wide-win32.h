// UTF-16, the text of the Win32 calls, to and from the byte strings of a code
// page (932 for CP932, CP_UTF8 for the host side of the program). Strict: nothing
// when the bytes are not valid, or a character has no form of its own in the
// code page (no best fit); else a replacement character stands in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zukira::platform::win {

std::optional<std::wstring> WideFrom(unsigned code_page, std::string_view bytes,
                                     bool strict);
std::optional<std::string> NarrowTo(unsigned code_page, std::wstring_view wide,
                                    bool strict);

}  // namespace zukira::platform::win
