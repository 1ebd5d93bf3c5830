// The configuration directory: from an environment variable, else "A:\",
// reported in two lines and left normalised, with its separator, in CfgDir.
#pragma once

#include <string>
#include <string_view>

namespace zukira {

struct Run;

// The variable that the main sequence hands to ResolveCfgDir.
inline constexpr std::string_view kConfigVariable = "ZUKIRA";
// The directory when the variable has no value.
inline constexpr std::string_view kDefaultCfgDir = "A:\\";

// CfgDir as ResolveCfgDir leaves it for the variable's value: the value, or
// A:\ when it is empty, normalised and with its separator. Prints nothing.
std::string CfgDirFor(std::string_view value);

void ResolveCfgDir(Run& run, std::string_view variable_name);

}  // namespace zukira
