#include "config/line_reader.h"

#include <algorithm>
#include <utility>

#include "config/line_scan.h"
#include "console/text.h"
#include "errors/basic_error.h"
#include "errors/dos_errors.h"

namespace zukira {
namespace {

using line_scan::kNul;
using line_scan::ScanRuleByte;

}  // namespace

LineReader::LineReader(platform::DosFiles& dos, platform::FileHandle file,
                       std::size_t block_size)
    : LineReader([&dos, file](std::span<char> buffer) {
                   return dos.Read(file, buffer);
                 },
                 block_size) {}

LineReader::LineReader(Source source, std::size_t block_size)
    : source_(std::move(source)),
      block_size_(block_size == 0 ? 1 : block_size) {
  Allocate(std::min(block_size_, kFirstBlockSize));
}

void LineReader::Allocate(std::size_t size) {
  buffer_ = std::make_unique_for_overwrite<line_scan::Chunk[]>(
      (size + line_scan::kChunkSize - 1) / line_scan::kChunkSize + 1);
  buffer_size_ = size;
}

bool LineReader::Refill() {
  if (at_end_) return false;
  // Nothing points into the block any more: it may be replaced.
  if (end_ != nullptr && static_cast<std::size_t>(end_ - block_) == buffer_size_ &&
      buffer_size_ < block_size_) {
    Allocate(block_size_);
  }
  char* data = reinterpret_cast<char*>(buffer_.get());
  std::span<char> block(data, buffer_size_);
  auto result = source_(block);
  if (!result.ok()) Raise(ErrorNumberFor(result.error));
  block_ = data;
  next_ = block_;
  end_ = next_ + *result.value;
  line_ = lines_end_ = line_ends_.data();
  if (next_ == end_) {
    at_end_ = true;
    return false;
  }
  return true;
}

bool LineReader::FindOrdinaryLines() {
  std::uint32_t* const first = line_ends_.data();
  line_ = first;
  lines_end_ = first;
  if (next_ == end_) return false;
  line_start_ = next_;
  auto size = static_cast<std::size_t>(end_ - block_);
  lines_end_ = line_scan::FindOrdinaryRun(
      block_, size, static_cast<std::size_t>(next_ - block_), first,
      first + kLinesAtATime);
  if (lines_end_ == first) return false;
  next_ = block_ + lines_end_[-1] + 2;  // past the run's last CR LF
  return true;
}

std::size_t LineReader::SkipQuotedRun(const char* at) {
  auto size = static_cast<std::size_t>(end_ - block_);
  std::size_t past = 0;
  std::size_t count = line_scan::CountQuotedRun(
      block_, size, static_cast<std::size_t>(at - block_), &past);
  if (count != 0) {
    // Lines found earlier are found again from here.
    next_ = block_ + past;
    line_ = lines_end_ = line_ends_.data();
  }
  return count;
}

std::string_view LineReader::ReadAnyLine() {
  if (!Fill()) return {};
  const char* start = next_;
  bool lf_last = false;  // the byte just before next_ is a LF of this line
  while (true) {
    const char* r = ScanRuleByte(next_, end_);
    if (r != next_) lf_last = false;
    if (static_cast<std::size_t>(r - start) > kMaxTextLength) {
      Raise(err::kOutOfStringSpace);
    }
    if (r == end_ || *r == kNul) return Gather(start, r, lf_last);
    char b = *r;
    if (b == kEndOfData) {
      // Neither this byte nor any after it is ever read.
      EndData();
      return {start, static_cast<std::size_t>(r - start)};
    }
    next_ = r + 1;
    if (b == kCr && !lf_last) {
      std::string_view line(start, static_cast<std::size_t>(r - start));
      if (next_ != end_) {
        SkipLf();
        return line;
      }
      // The LF that may follow is the first byte of the next block.
      carry_.assign(line);
      if (Fill()) SkipLf();
      return carry_;
    }
    // A LF, or a CR right after one: part of the line.
    lf_last = b == kLf;
  }
}

std::string_view LineReader::Gather(const char* start, const char* stop,
                                    bool lf_last) {
  carry_.assign(start, static_cast<std::size_t>(stop - start));
  next_ = stop;
  while (Fill()) {
    // Copy the run of ordinary bytes up to the next byte the rules look at.
    const char* r = ScanRuleByte(next_, end_);
    if (r != next_) {
      auto run = static_cast<std::size_t>(r - next_);
      if (carry_.size() + run > kMaxTextLength) Raise(err::kOutOfStringSpace);
      carry_.append(next_, run);
      next_ = r;
      lf_last = false;
      continue;
    }
    char b = *r;
    if (b == kEndOfData) {
      EndData();
      break;
    }
    ++next_;
    if (b == kNul) {
      lf_last = false;  // a NUL between a LF and a CR separates them
      continue;
    }
    if (b == kCr && !lf_last) {
      if (Fill()) SkipLf();
      break;
    }
    if (carry_.size() + 1 > kMaxTextLength) Raise(err::kOutOfStringSpace);
    carry_ += b;
    lf_last = b == kLf;
  }
  return carry_;
}

}  // namespace zukira
