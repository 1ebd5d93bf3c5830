// The configuration file: ZUKIRA.CFG opened in CfgDir, its entry lines stored
// in HeadTable and echoed, and the reports for a missing file, an empty table
// and a full one.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/entry.h"

namespace zukira {

struct Run;

// CfgName: the configuration file, opened in CfgDir.
inline constexpr std::string_view kConfigFileName = "ZUKIRA.CFG";

// What a line of the configuration file is.
enum class LineKind { kComment, kEntry, kOther };

// A comment starts with "'" or "REM "; an entry holds a comma; the tests look
// at the bytes exactly as read.
inline LineKind ClassifyLine(std::string_view line) {
  if (line.starts_with('\'') || line.starts_with("REM ")) {
    return LineKind::kComment;
  }
  return SplitEntry(line) ? LineKind::kEntry : LineKind::kOther;
}

// Returns only when at least one entry is stored; otherwise it reports and
// ends the run. The file stays open until the end of the run.
void LoadCfg(Run& run);

}  // namespace zukira
