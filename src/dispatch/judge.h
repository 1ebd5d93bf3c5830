// Head matching: the first slot of HeadTable whose Head is the catch-all
// "!OTHER!" or a prefix of TargetName gives LaunchLine for the launch step.
#pragma once

#include <string_view>

namespace zukira {

struct Run;

inline constexpr std::string_view kCatchAllHead = "!OTHER!";

// The head's bytes begin the name (a head longer than the name never does).
bool IsPrefix(std::string_view head, std::string_view name);

void JudgeHead(Run& run);

}  // namespace zukira
