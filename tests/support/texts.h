// Helpers for writing expected console output in tests: texts are written in
// UTF-8 and compared as the CP932 bytes the program produces.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zukira::testing {

// CP932 bytes of a UTF-8 text.
std::string Cp(std::u8string_view utf8);
// Each text followed by CR LF.
std::string Lines(std::initializer_list<std::string> lines);
// UTF-8 of CP932 bytes, for readable failure messages.
std::string Readable(std::string_view cp932);

// The banner line that every run prints first, with its line end.
std::string BannerLine();

}  // namespace zukira::testing
