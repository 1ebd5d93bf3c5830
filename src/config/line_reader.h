// Reads the configuration file line by line, in blocks, with memory bounded
// whatever the file holds.
//
// Line rules: a CR ends a line, except right after a LF that is already part
// of the line; a LF right after the ending CR is consumed with it; every other
// LF belongs to the line; NUL bytes are dropped wherever they stand; 0x1A ends
// the data; the last line needs no line end.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace zukira {

class LineReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

  // Where the bytes come from: the next bytes in file order put at the front
  // of the buffer, and how many (0 at the end), or why reading failed.
  using Source =
      std::function<platform::DosResult<std::size_t>(std::span<char> buffer)>;

  LineReader(platform::Dos& dos, platform::FileHandle file,
             std::size_t block_size = kDefaultBlockSize);
  explicit LineReader(Source source, std::size_t block_size = kDefaultBlockSize);

  // The end test, made before each line: true when a byte remains and it is
  // not 0x1A. Raises the read error's number when reading fails.
  bool HasByte();
  // The next line. Raises error 14 as soon as it passes the text limit.
  std::string ReadLine();
  // The same into a text kept from line to line.
  void ReadLine(std::string& line);

 private:
  // Makes at least one unread byte available; false at the end of the file.
  bool Fill() { return begin_ < end_ || Refill(); }
  bool Refill();

  Source source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;    // the file, or the data (0x1A), has ended
};

}  // namespace zukira
