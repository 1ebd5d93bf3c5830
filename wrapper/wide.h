// UTF-8 host texts and the UTF-16 of the Windows calls (wide_win.cc).
#pragma once

#include <string>
#include <string_view>

namespace zukira::wrapper {

std::wstring Wide(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace zukira::wrapper
