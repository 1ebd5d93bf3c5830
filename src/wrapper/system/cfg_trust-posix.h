// The checks of cfg_trust.h on a POSIX host, made on descriptors: on the
// very descriptor from which the configuration is read, and on the
// directory that holds the file it names.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "wrapper/system/cfg_trust.h"

namespace zukira::wrapper {

// Why nothing may be run from the regular file open as fd (st is its
// fstat, host_path the path it was opened by, links followed); nothing when
// it may.
std::optional<CfgRefusal> RefusalOf(int fd, const struct stat& st, const std::string& host_path);

// The same for the file at host_path (links followed), when it is a regular
// file that can be opened; nothing else is looked at.
std::optional<CfgRefusal> RefusalOfFile(const std::string& host_path);

// Why a directory open as dir_fd (at path) may not hold a configuration:
// it is another user's, or others may write it and it is not sticky.
std::optional<CfgRefusal> DirectoryRefusalOf(int dir_fd, const std::string& path);

}  // namespace zukira::wrapper
