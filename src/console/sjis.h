// The program's own texts are written in UTF-8 in the source and turned into
// CP932 once, when the program starts: every module keeps its texts as
// namespace-scope constants initialised with Sjis.
#pragma once

#include <string>
#include <string_view>

namespace zukira {

std::string Sjis(std::u8string_view utf8);

}  // namespace zukira
