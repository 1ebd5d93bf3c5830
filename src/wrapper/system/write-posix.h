// Writes on a Unix host that are whole or fail (besides WriteToError,
// write.h): all of the bytes to a descriptor, and a new file that holds all
// of them or is not there.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_write-posix.h"

namespace zukira::wrapper {

// Writes all of the bytes to fd; false, with errno, when a write fails (a
// reader that has gone: EPIPE).
using platform::WriteAll;

// Closes a file that was just written; false, with the errno of the first
// failure, when the writing failed (written false, errno set) or the close.
bool CloseWritten(int fd, bool written);

// Writes the bytes into a new file of that name in the directory open as
// dir_fd (mode 0666 less the umask), never through a symbolic link; an
// existing one is never touched (errno EEXIST). False, with errno, and no
// file left behind, when it cannot be written whole.
bool WriteNewFileAt(int dir_fd, const std::string& name, std::string_view bytes);

}  // namespace zukira::wrapper
