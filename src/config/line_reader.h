// Reads the configuration file line by line, in blocks, with memory bounded
// whatever the file holds.
//
// Line rules: a CR ends a line, except right after a LF that is already part
// of the line; a LF right after the ending CR is consumed with it; every other
// LF belongs to the line; NUL bytes are dropped wherever they stand; 0x1A ends
// the data; the last line needs no line end.
//
// A line that lies inside the block is handed out in place; only a line that
// crosses the end of a block, or holds a NUL byte, is gathered in a text of
// the reader's own. Ordinary lines (bytes, then CR LF) are found a run at a
// time by the scans of config/line_scan.h, and the CRs of the CR LF pairs go
// out without a branch per line. Every other line goes by the whole of the
// rules. Comment lines can be passed over a run at a time as well: the same
// scan counts the ordinary lines that begin with a quote, and hands out none
// of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "config/line_scan.h"
#include "platform/dos_files.h"

namespace zukira {

class LineReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = 1024 * 1024;
  // The first block is no larger than this: a small file is read whole from
  // memory that the program already has. A read that fills it makes the
  // blocks after it of the full size.
  static constexpr std::size_t kFirstBlockSize = 16 * 1024;
  static constexpr char kEndOfData = line_scan::kEndOfData;  // ends the data
  static constexpr char kCr = line_scan::kCr;
  static constexpr char kLf = line_scan::kLf;
  static constexpr char kQuote = line_scan::kQuote;

  // Where the bytes come from: the next bytes in file order put at the front
  // of the buffer, and how many (0 at the end), or why reading failed.
  using Source =
      std::function<platform::DosResult<std::size_t>(std::span<char> buffer)>;

  LineReader(platform::DosFiles& dos, platform::FileHandle file,
             std::size_t block_size = kDefaultBlockSize);
  explicit LineReader(Source source, std::size_t block_size = kDefaultBlockSize);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The end test, made before each line: true when a byte remains and it is
  // not 0x1A. Raises the read error's number when reading fails.
  bool HasByte() {
    if (line_ != lines_end_) return true;  // an ordinary line comes next
    if (next_ == end_ && !Refill()) return false;
    if (*next_ == kEndOfData) {
      EndData();
      return false;
    }
    return true;
  }

  // The next line, good until the next call of HasByte or ReadLine. Raises
  // error 14 as soon as the line passes the text limit.
  std::string_view ReadLine() {
    if (line_ != lines_end_ || FindOrdinaryLines()) {
      const char* start = line_start_;
      const char* cr = block_ + *line_++;
      line_start_ = cr + 2;
      return {start, static_cast<std::size_t>(cr - start)};
    }
    return ReadAnyLine();
  }
  // The same into a text kept from line to line.
  void ReadLine(std::string& line) { line.assign(ReadLine()); }

  // Passes over the lines ahead that lie whole in the block read so far, are
  // ordinary and begin with a quote, up to the first that is not such a line,
  // and returns how many (0 when the next line is not one). Each is a line
  // that ReadLine would have given.
  std::size_t SkipQuotedLines() {
    const char* at = line_ != lines_end_ ? line_start_ : next_;
    if (at == end_ || *at != kQuote) return 0;
    return SkipQuotedRun(at);
  }

 private:
  static constexpr std::size_t kLinesAtATime = 256;

  // Makes at least one unread byte available; false at the end of the file.
  bool Fill() { return next_ != end_ || Refill(); }
  bool Refill();
  // A buffer for blocks of size bytes, in place of the one there is.
  void Allocate(std::size_t size);
  void EndData() {
    at_end_ = true;
    next_ = end_;
  }
  // Consumes the LF at next_, when there is one.
  void SkipLf() {
    if (*next_ == kLf) ++next_;
  }

  // The ordinary lines from next_ on into line_ends_; false when the next
  // line is not one.
  bool FindOrdinaryLines();
  // SkipQuotedLines from the line at at, whose first byte is a quote.
  std::size_t SkipQuotedRun(const char* at);
  // The next line by the whole of the rules.
  std::string_view ReadAnyLine();
  // The line from start on, its bytes up to stop (the block's end or a NUL
  // byte) already scanned, gathered in carry_ across blocks and NUL bytes.
  std::string_view Gather(const char* start, const char* stop, bool lf_last);

  Source source_;
  // The block, and a chunk's room past it (the scans load whole chunks). Its bytes are left as they are:
  // only what a read puts there is ever looked at, and a small file touches
  // only the pages it fills.
  std::unique_ptr<line_scan::Chunk[]> buffer_;
  std::size_t buffer_size_;  // the bytes a read may put there
  std::size_t block_size_;   // the size of the blocks once one has been filled
  const char* block_ = nullptr;
  const char* next_ = nullptr;  // first byte past the lines found
  const char* end_ = nullptr;   // one past the last byte read
  bool at_end_ = false;  // the file, or the data (0x1A), has ended
  // The ordinary lines found: where the next begins, and where in the block
  // the CR of each stands.
  const char* line_start_ = nullptr;
  std::array<std::uint32_t, kLinesAtATime + 64> line_ends_{};
  const std::uint32_t* line_ = line_ends_.data();
  const std::uint32_t* lines_end_ = line_ends_.data();
  std::string carry_;  // a line that is not handed out in place
};

}  // namespace zukira
