// The wrapper's own reading of a configuration file: never more than the
// program's reader holds in memory, never a wait on a FIFO, a device or a
// file that has no data to give, and a break between any two blocks.
#pragma once

#include <functional>
#include <string>

#include "config/line_reader.h"

namespace zukira::wrapper {

enum class CfgRead {
  kRead,         // use ran to its end
  kCannotOpen,   // the file could not be opened (errno in error)
  kNotRegular,   // a FIFO, a device, a socket or a directory: never read
  kWouldBlock,   // a file that has no data to give now (/proc/kmsg)
  kReadFailed,   // a read failed (errno in error), or a line past the limit
  kInterrupted,  // a break came while reading
};

struct CfgReadEnd {
  CfgRead how = CfgRead::kRead;
  int error = 0;
};

// Opens host_path and hands use a reader over it. With any_file, a FIFO or
// a terminal named by the user is read too, still with a break check
// between blocks. interrupted is asked before every block.
CfgReadEnd ReadConfiguration(const std::string& host_path, bool (*interrupted)(),
                             const std::function<void(LineReader&)>& use,
                             bool any_file = false);

}  // namespace zukira::wrapper
