// zukira --init: the installed example configuration copied to the host
// directory of drive A:, never over an existing file. Its pieces serve
// zukira --edit too, which puts the example where the program looks before
// it opens it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/charset.h"

namespace zukira::wrapper {

// wrapper_dir is the directory of the running wrapper, where the installed
// tree (or the build tree) is found; quiet: no line that says where the
// example was put. Returns the wrapper's exit status.
int RunInit(const std::string& wrapper_dir, bool quiet);

// The bytes of the example configuration found from wrapper_dir; nothing,
// with the reason said on standard error, when it is not installed there.
std::optional<std::string> ExampleConfiguration(const std::string& wrapper_dir,
                                                const platform::HostCharset& charset);

// Puts the bytes in a new file at path (dir joined with the file's name), in
// the directory dir, made as needed (readable by its owner alone) and held
// open while the file is made; an existing file is never touched, nor a
// directory that another user can change. False, with the reason said on
// standard error, when the file is not written.
bool PutNewFile(const std::string& dir, const std::string& path, std::string_view bytes,
                const platform::HostCharset& charset);

}  // namespace zukira::wrapper
