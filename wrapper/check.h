// zukira --check [FILE]: the configuration that the program would read (or
// FILE), read with the program's own reader and head table, and one line per
// finding that would surprise the user.
#pragma once

#include <optional>
#include <string>

namespace zukira::wrapper {

// Prints the findings on standard output; 0 when there are none, 1 with
// findings, 2 when the file cannot be read.
int RunCheck(const std::optional<std::string>& file);

}  // namespace zukira::wrapper
