// The program's one line of control: the main sequence from the arming of the
// trap to the ordinary end, with the banner and the command argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zukira {

struct Run;

// The switch that the wrapper appends after the file name.
inline constexpr std::string_view kBatSwitch = "/BAT";

// The command argument made from a command tail: leading half-width blanks
// skipped, the bytes up to the first NUL or CR copied with a-z upper-cased,
// then normalised. Raises error 14 when the copy passes the text limit.
std::string CommandArgument(std::string_view tail);

// The argument cut before "/BAT" at the 1-based position bat_pos (at least 2):
// the file name with the blanks that stood before the switch.
std::string CutBeforeSwitch(std::string_view argument, std::int16_t bat_pos);

void ShowBanner(Run& run);
void GetCommandLine(Run& run);
void MainSequence(Run& run);

}  // namespace zukira
