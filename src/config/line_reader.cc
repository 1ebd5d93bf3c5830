#include "config/line_reader.h"

#include <cstring>

#include "console/text.h"
#include "flow/basic_error.h"
#include "flow/dos_errors.h"

namespace zukira {
namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kNul = 0x00;
constexpr char kEndOfData = 0x1A;

// The bytes that the line rules look at; every other byte is copied as is.
constexpr bool IsRuleByte(unsigned char c) {
  return c == kCr || c == kLf || c == kNul || c == kEndOfData;
}

}  // namespace

LineReader::LineReader(platform::Dos& dos, platform::FileHandle file,
                       std::size_t block_size)
    : dos_(dos), file_(file), buffer_(block_size == 0 ? 1 : block_size) {}

bool LineReader::Fill() {
  if (begin_ < end_) return true;
  if (at_end_) return false;
  auto result = dos_.Read(file_, std::span<char>(buffer_.data(), buffer_.size()));
  if (!result.ok()) Raise(ErrorNumberFor(result.error));
  begin_ = 0;
  end_ = *result.value;
  if (end_ == 0) at_end_ = true;
  return end_ > 0;
}

bool LineReader::HasByte() {
  if (!Fill()) return false;
  if (buffer_[begin_] == kEndOfData) {
    at_end_ = true;
    begin_ = end_ = 0;
    return false;
  }
  return true;
}

std::string LineReader::ReadLine() {
  std::string line;
  bool lf_last = false;  // the byte just before is a LF of this line
  while (Fill()) {
    // Copy the run of ordinary bytes in one piece.
    const char* p = buffer_.data() + begin_;
    const char* stop = buffer_.data() + end_;
    const char* q = p;
    while (q < stop && !IsRuleByte(static_cast<unsigned char>(*q))) ++q;
    if (q > p) {
      if (line.size() + static_cast<std::size_t>(q - p) > kMaxTextLength) {
        Raise(err::kOutOfStringSpace);
      }
      line.append(p, q);
      begin_ += static_cast<std::size_t>(q - p);
      lf_last = false;
      continue;
    }
    char b = *p;
    if (b == kEndOfData) {
      // Neither this byte nor any after it is ever read.
      at_end_ = true;
      begin_ = end_ = 0;
      break;
    }
    ++begin_;
    if (b == kNul) {
      lf_last = false;  // a NUL between a LF and a CR separates them
      continue;
    }
    if (b == kCr && !lf_last) {
      if (Fill() && buffer_[begin_] == kLf) ++begin_;
      return line;
    }
    if (line.size() + 1 > kMaxTextLength) Raise(err::kOutOfStringSpace);
    line += b;
    lf_last = b == kLf;
  }
  return line;
}

}  // namespace zukira
