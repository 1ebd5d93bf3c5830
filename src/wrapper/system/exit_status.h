// The wrapper's own exit statuses, as env, nohup and timeout have them;
// every other status is the command's.
#pragma once

namespace zukira::wrapper {

inline constexpr int kWrongUse = 2;
inline constexpr int kNothingRun = 125;
inline constexpr int kCannotRun = 126;
inline constexpr int kNotFound = 127;

}  // namespace zukira::wrapper
