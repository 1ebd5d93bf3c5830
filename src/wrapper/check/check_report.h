// What zukira --check says, on every host: one line per finding, and why the
// configuration that the program would read cannot be opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_location.h"

namespace zukira::wrapper {

// That a drive letter maps no host directory, and the setting that maps it.
std::string DriveNotMapped(char letter);

// One finding in words.
std::string DescribeFinding(const Finding& finding, const platform::HostCharset& charset);

// When ZUKIRA's value ends in a double-byte character whose second byte is
// 0x5C: the path that the program opens instead, and the mend; a note when
// that file is there, else why it is not opened.
std::optional<std::string> TrailByteNote(const CfgLocation& where,
                                         const platform::HostCharset& charset);

// Why the configuration that the program would read cannot be opened, in
// terms of the host.
std::string WhyNotOpened(const CfgLocation& where, const platform::HostCharset& charset);

// The file that --check reads: the one named, else the configuration that
// the program would read (locate() tells where); nothing, with the reason on
// standard error, when that cannot be opened.
std::optional<std::string> FileToCheck(const std::optional<std::string>& file,
                                       CfgLocation (*locate)(const platform::HostCharset&),
                                       const platform::HostCharset& charset);

// The findings on standard output, each after the file's name (shown) and
// its line, after what the host found of the file as a whole (about_file,
// in words), or a line that says there are none unless quiet; 0 when there
// are none, else 1.
int ReportFindings(const std::string& shown, const std::vector<Finding>& findings,
                   const platform::HostCharset& charset, bool quiet,
                   const std::vector<std::string>& about_file = {});

}  // namespace zukira::wrapper
