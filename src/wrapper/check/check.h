// zukira --check [FILE]: the configuration that the program would read (or
// FILE), read with the program's own reader and head table, and one line per
// finding that would surprise the user.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_read.h"

namespace zukira::wrapper {

// The file that --check checks, read as a run reads a configuration: a FIFO,
// a terminal or a pipe only when the user named it (named), with a break
// check between blocks; a file that nothing is run from is checked all the
// same, unless it is too large to read. How the reading ended, the
// findings, and what the host found of the file as a whole, in words.
struct CheckedFile {
  CfgReadEnd end;
  std::vector<Finding> findings;
  std::vector<std::string> about_file;
};
CheckedFile CheckFile(const std::string& host_path, bool (*interrupted)(), const CheckHost& host,
                      bool named, const platform::HostCharset& charset);

// Prints the findings on standard output; 0 when there are none, 1 with
// findings, 2 when the file cannot be read, 128 and the signal's number when
// a break signal ends the reading. The file found is read only when it is a
// regular file; a FIFO or a terminal named as FILE is read up to its end.
// quiet: no line that says there are no findings.
int RunCheck(const std::optional<std::string>& file, bool quiet);

}  // namespace zukira::wrapper
