// Files written whole on a POSIX host (file_write.h): all of a text to a
// descriptor, and a file replaced whole by a new one.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_write.h"

namespace zukira::platform {

// Writes all of the bytes to fd, again where a signal cut a write short;
// false, with errno (EIO for a write that took nothing), when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// How a new file is made the target's: ready(fd, found) gives it what it is
// to have of the file it replaces (found: the target as lstat saw it, null
// when there was none), before any byte is written; false stops the
// replacement, with errno set or with a reason the caller keeps.
using ReadyNewFile = std::function<bool(int fd, const struct stat* found)>;

// Puts a new file that holds the bytes in the target's place: written under
// a hidden name beside it (close-on-exec, mode 0600 until ready changes it),
// then put in the target's place at once. Where the target is a regular
// file the two names trade their files and the old file goes with the
// hidden name: renaming over a file would make some file systems (ext4)
// write the new file's data out first. Where the system or the file system
// does not trade names, a plain rename does the same. False, with errno
// where ready set none, and the target as it was, when it cannot be done
// whole.
bool ReplaceFile(const std::string& target, std::string_view bytes, Durability durability,
                 const ReadyNewFile& ready);

}  // namespace zukira::platform
