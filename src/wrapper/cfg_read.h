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
  kWouldBlock,   // a regular file that has no data to give now (/proc/kmsg)
  kReadFailed,   // a read failed (errno in error), or a line past the limit
  kInterrupted,  // a break came while reading
};

struct CfgReadEnd {
  CfgRead how = CfgRead::kRead;
  int error = 0;
};

// Opens host_path and hands use the source of its bytes, for a LineReader.
// With any_file, a FIFO or a terminal that the user named is read too,
// waited for in slices with a break check between them. interrupted is
// asked before every block. A hole of a sparse file is not read: one NUL
// byte, which the reader drops, stands for it.
CfgReadEnd ReadConfiguration(const std::string& host_path, bool (*interrupted)(),
                             const std::function<void(LineReader::Source)>& use,
                             bool any_file = false);

}  // namespace zukira::wrapper
