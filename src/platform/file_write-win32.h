// Files written whole on the Windows host (file_write.h): all of a text to a
// file or pipe, and a file replaced whole by a new one.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_write.h"

// windows.h names ReplaceFileA or ReplaceFileW so; the system's call is
// written ReplaceFileW here, and ReplaceFile is the one below.
#undef ReplaceFile

namespace zukira::platform {

// Writes all of the bytes to the file or pipe, 64 KiB at a time at most;
// false, with GetLastError, when a write fails or takes nothing (a reader
// that has gone).
bool WriteAll(HANDLE handle, std::string_view bytes);

// Puts a new file that holds the bytes in the target's place: written beside
// it, under a name that GetTempFileNameW gives, then moved over the target
// at once, so that a failed write leaves an earlier file as it was. With
// kLasting the new file is flushed to the disk first and takes the place by
// ReplaceFileW, which keeps the target's attributes, its security and its
// creation time (the target is there); with kAtomic it takes it by
// MoveFileExW. False, with GetLastError, and the target as it was, when it
// cannot be done whole.
bool ReplaceFile(const std::wstring& target, std::string_view bytes, Durability durability);

}  // namespace zukira::platform
