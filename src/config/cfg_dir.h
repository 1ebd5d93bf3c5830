// The configuration directory: from an environment variable, else "A:\",
// reported in two lines and left normalised, with its separator, in CfgDir.
#pragma once

#include <string_view>

namespace zukira {

struct Run;

void ResolveCfgDir(Run& run, std::string_view variable_name);

}  // namespace zukira
