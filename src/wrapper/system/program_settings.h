// The settings that the program gets from a wrapper that starts it in a
// directory of the run's own: each place is made absolute against the
// user's directory exactly as the program, started there, would read it, so
// that the program opens what it would open in the user's directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"

namespace zukira::wrapper {

// ZUKIRA (host text) for a program that runs elsewhere; user_dir is the
// user's directory, an absolute host path. The value is trimmed as the
// program trims it; a value that begins with a device name (CONS: ...), a
// separator or another drive than C: is kept as it is; C: alone is the
// user's directory, and C:name and a relative name are taken from there.
std::string AbsoluteCfgDirSetting(std::string_view value, const std::string& user_dir,
                                  const platform::HostCharset& charset);

// ZUKIRA_PRINTER, a host path that the program takes as it stands: a
// relative one is taken from the user's directory.
std::string AbsolutePrinterSetting(std::string_view value, const std::string& user_dir);

// The program's environment from the wrapper's entries (host texts, in
// their order): ZUKIRA and ZUKIRA_PRINTER made absolute against user_dir,
// unless it cannot be told, and no COMSPEC, so that the built-in
// interpreter writes the launch script whatever the user's COMSPEC names.
std::vector<std::string> ProgramEnvironmentFrom(const std::vector<std::string>& entries,
                                                const std::optional<std::string>& user_dir,
                                                const platform::HostCharset& charset);

}  // namespace zukira::wrapper
