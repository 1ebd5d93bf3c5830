// The wrapper's own reading of a configuration file: never more than the
// program's reader holds in memory, never a wait on a FIFO, a device or a
// file that has no data to give, and a break between any two blocks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/line_reader.h"
#include "wrapper/system/cfg_trust.h"

namespace zukira::wrapper {

enum class CfgRead {
  kRead,         // use ran to its end
  kCannotOpen,   // the file could not be opened (errno in error)
  kNotRegular,   // a FIFO, a device, a socket or a directory: never read
  kWouldBlock,   // a regular file that has no data to give now (/proc/kmsg)
  kReadFailed,   // a read failed (errno in error), or a line past the limit
  kInterrupted,  // a break came while reading
  kRefused,      // nothing may be run from it (refusal says why): not read
};

struct CfgReadEnd {
  CfgRead how = CfgRead::kRead;
  int error = 0;
  // Why nothing may be run from the file (cfg_trust.h), when that is so.
  std::optional<CfgRefusal> refusal = std::nullopt;
};

// What becomes of a file that nothing may be run from.
enum class Refused {
  kNotRead,     // a run's reading: kRefused
  kReadAnyway,  // --check: read all the same, the refusal told in the end;
                // a file too large is not read either
};

// Opens host_path and hands use the source of its bytes, for a LineReader.
// With any_file, a FIFO or a terminal that the user named is read too,
// waited for in slices with a break check between them. interrupted is
// asked before every block. Every byte is read as the program reads it (a
// hole of a sparse file is NUL bytes), which the size limit keeps short.
CfgReadEnd ReadConfiguration(const std::string& host_path,
                             const std::function<bool()>& interrupted,
                             const std::function<void(LineReader::Source)>& use,
                             bool any_file = false, Refused refused = Refused::kNotRead);

// How each host's ReadConfiguration ends: use reads through source (which
// records in end how a failed read ended), and a line longer than the
// reader holds, which raises the reader's error, ends the reading as
// kReadFailed with too_long as its error.
void ReadThrough(const std::function<void(LineReader::Source)>& use,
                 LineReader::Source source, CfgReadEnd& end, int too_long);

}  // namespace zukira::wrapper
