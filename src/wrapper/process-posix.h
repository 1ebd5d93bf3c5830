// The Unix host's calls of the wrapper around the program's process (the
// counterpart of process-win32.h), in host texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// A setting's value made absolute against the user's directory, for a
// program that runs in a directory of its own. ZUKIRA is a DOS path or a
// host path: "C:name" is relative to drive C:'s current directory, which is
// the user's; another drive's path is its own.
std::string AbsoluteSetting(std::string_view name, std::string_view value,
                            const std::string& cwd);
// The environment that the program gets: the wrapper's, with ZUKIRA and
// ZUKIRA_PRINTER made absolute.
std::vector<std::string> ProgramEnvironment();
// Writes all of the bytes; false once the reader has gone.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace zukira::wrapper
