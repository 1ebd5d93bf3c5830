// zukira --init: the installed example configuration copied to the host
// directory of drive A:, never over an existing file.
#pragma once

#include <string>

namespace zukira::wrapper {

// wrapper_dir is the directory of the running wrapper, where the installed
// tree (or the build tree) is found. Returns the wrapper's exit status.
int RunInit(const std::string& wrapper_dir);

}  // namespace zukira::wrapper
