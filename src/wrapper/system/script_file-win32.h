// The launch script's reader on Windows, for a file that the wrapper has
// opened itself (relative to a folder that it holds).
#pragma once

#include <cstddef>
#include <optional>

#include "wrapper/system/script_file.h"

namespace zukira::wrapper {

// ReadScript of the file open as the handle file (opened for reading, and
// without following a reparse point); the caller closes it.
std::optional<ScriptBytes> ReadScriptFrom(void* file, std::size_t limit);

}  // namespace zukira::wrapper
