// The files and directories of DOS (functions 3Dh, 3Fh, 3Eh), as the program
// opens and reads them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/dos_error.h"

namespace zukira::platform {

struct FileHandle {
  int id = -1;
  bool operator==(const FileHandle&) const = default;
};

// The configuration file is all the program opens.
class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens an existing file read-only (function 3Dh).
  virtual DosResult<FileHandle> OpenRead(std::string_view dos_path) = 0;
  // Reads up to buffer.size() bytes in file order; 0 at the end (function 3Fh).
  virtual DosResult<std::size_t> Read(FileHandle file,
                                      std::span<char> buffer) = 0;
  virtual void Close(FileHandle file) = 0;
};

}  // namespace zukira::platform
