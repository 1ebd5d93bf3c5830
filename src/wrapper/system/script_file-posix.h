// The launch script's reader on a Unix host, for a file named relative to a
// directory that the wrapper holds open.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "wrapper/system/script_file.h"

namespace zukira::wrapper {

// ReadScript of name in the directory open as dir_fd (AT_FDCWD: the current
// directory, or name an absolute path).
std::optional<ScriptBytes> ReadScriptAt(int dir_fd, const std::string& name, std::size_t limit);

}  // namespace zukira::wrapper
