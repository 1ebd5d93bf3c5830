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
// the reader's own. When a block has been read, one pass marks the bytes that
// the rules look at (CR, LF, NUL, 0x1A) in bit maps, with the widest vector
// unit of the machine, chosen when the program runs. Ordinary lines (bytes,
// then CR LF) are found from the maps a run at a time, a word of 64 bytes at
// a time without a branch per line; every other line goes by the whole of
// the rules, taking the marks in order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace zukira {

class LineReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  static constexpr char kEndOfData = 0x1A;  // ends the data
  static constexpr char kCr = 0x0D;
  static constexpr char kLf = 0x0A;

  // Where the bytes come from: the next bytes in file order put at the front
  // of the buffer, and how many (0 at the end), or why reading failed.
  using Source =
      std::function<platform::DosResult<std::size_t>(std::span<char> buffer)>;

  LineReader(platform::Dos& dos, platform::FileHandle file,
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
      const char* cr = buffer_.data() + *line_++;
      line_start_ = cr + 2;
      return {start, static_cast<std::size_t>(cr - start)};
    }
    return ReadAnyLine();
  }
  // The same into a text kept from line to line.
  void ReadLine(std::string& line) { line.assign(ReadLine()); }

  // The marks of 64 bytes: bit i for byte i of the word.
  struct Marks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t rules = 0;  // CR, LF, NUL and 0x1A

    bool operator==(const Marks&) const = default;
  };
  // Marks bytes[0, size) in (size + 63) / 64 words, the bits past size clear.
  using Mapper = void (*)(const char* bytes, std::size_t size, Marks* marks);
  // Every mapper that this machine can run, the portable one first and the
  // widest, the one the reader takes, last.
  static std::vector<Mapper> AvailableMappers();

 private:
  static constexpr std::size_t kLinesAtATime = 256;
  // A run of ordinary lines spans fewer words than this from its start, so
  // that none of its lines passes the text limit.
  static constexpr std::size_t kWordsAtATime = 32767 / 64;

  // Makes at least one unread byte available; false at the end of the file.
  bool Fill() { return next_ != end_ || Refill(); }
  bool Refill();
  void EndData() {
    at_end_ = true;
    next_ = end_;
  }

  // The marks are taken in order: every rule byte before next_ has been
  // dropped, so the first mark left is the first rule byte from next_ on.
  const char* PeekRule() {
    while (bits_ == 0) {
      if (word_ + 1 >= words_end_) return end_;
      ++word_;
      word_base_ += 64;
      bits_ = word_->rules;
    }
    return word_base_ + std::countr_zero(bits_);
  }
  void DropRule() { bits_ &= bits_ - 1; }
  // Consumes the LF at next_, when there is one.
  void SkipLf() {
    if (*next_ != kLf) return;
    PeekRule();
    DropRule();
    ++next_;
  }

  // The ordinary lines from next_ on, about kLinesAtATime of them at most,
  // into line_ends_; false when the next line is not one.
  bool FindOrdinaryLines();
  // The next line by the whole of the rules.
  std::string_view ReadAnyLine();
  // The line from start on, its bytes up to stop (the block's end or a NUL
  // byte) already scanned, gathered in carry_ across blocks and NUL bytes.
  std::string_view Gather(const char* start, const char* stop, bool lf_last);

  Source source_;
  Mapper mapper_;
  std::vector<char> buffer_;
  std::vector<Marks> marks_;  // the block's, and a clear word past them
  const char* next_ = nullptr;  // first byte past the lines found
  const char* end_ = nullptr;   // one past the last byte read
  const Marks* word_ = nullptr;  // the word of the marks being taken
  const Marks* words_end_ = nullptr;
  const char* word_base_ = nullptr;  // the byte of its bit 0
  std::uint64_t bits_ = 0;           // its marks not dropped yet
  bool at_end_ = false;  // the file, or the data (0x1A), has ended
  // The ordinary lines found: where the next begins, and where in the block
  // the CR of each stands (a word more than kLinesAtATime).
  const char* line_start_ = nullptr;
  std::array<std::uint32_t, kLinesAtATime + 64> line_ends_{};
  const std::uint32_t* line_ = line_ends_.data();
  const std::uint32_t* lines_end_ = line_ends_.data();
  std::string carry_;  // a line that is not handed out in place
};

}  // namespace zukira
