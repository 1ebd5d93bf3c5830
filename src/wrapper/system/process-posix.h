// The Unix host's calls of the wrapper around the program's process (the
// counterpart of process-win32.h), in host texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"

namespace zukira::wrapper {

// The path of the running wrapper: /proc/self/exe, else argv[0] found along
// PATH and made real.
std::string SelfPath(const char* argv0);
// Whether two paths name one file.
bool SameFile(const std::string& a, const std::string& b);
// Two descriptors on one terminal.
bool SameTerminal(int a, int b);
// Whether the descriptor is /dev/null.
bool IsNullDevice(int fd);
// The user's directory (the working directory), when it can be told.
std::optional<std::string> UserDirectory();
// The environment that the program gets: the wrapper's, with ZUKIRA and
// ZUKIRA_PRINTER made absolute and no COMSPEC (program_settings.h); the
// same for the whole of the wrapper's run.
const std::vector<std::string>& ProgramEnvironment(const platform::HostCharset& charset);

}  // namespace zukira::wrapper
