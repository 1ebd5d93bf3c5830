// Files written whole, on every host: each host's header (file_write-posix.h,
// file_write-win32.h) writes all of a text to a descriptor or handle
// (WriteAll) and replaces a file by a new one at once (ReplaceFile), for the
// program's launch script and the wrapper's files alike.
#pragma once

namespace zukira::platform {

// Whether a new file must be on the disk when its replacement returns.
enum class Durability : bool {
  // The target names the old file or the new one at every moment: enough
  // for a file that is read at once and then no more (a launch script).
  kAtomic,
  // And the new file and its name are flushed to the disk first, so that
  // after a crash the target is still the one or the other, whole: a file
  // that the user keeps.
  kLasting,
};

}  // namespace zukira::platform
