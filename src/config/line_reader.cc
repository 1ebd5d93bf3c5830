#include "config/line_reader.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/text.h"
#include "errors/basic_error.h"
#include "errors/dos_errors.h"

namespace zukira {
namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kNul = 0x00;
constexpr char kEndOfData = 0x1A;

bool IsRuleByte(char c) {
  return c == kCr || c == kLf || c == kNul || c == kEndOfData;
}

// The first byte from p on that the line rules look at (CR, LF, NUL, 0x1A),
// or end. All four are below 0x20, which text bytes seldom are: a block of
// bytes at a time is tested for a byte below 0x20, and only such a byte is
// looked at on its own.
const char* FindRuleByte(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is below 0x20 when the unsigned minimum with 0x1F is the byte.
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)));
    while (mask != 0) {
      const char* candidate = p + __builtin_ctz(mask);
      if (IsRuleByte(*candidate)) return candidate;
      mask &= mask - 1;
    }
    p += 16;
  }
#else
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if (((w - kOnes * 0x20) & ~w & kHighs) != 0) {
      for (const char* q = p; q < p + 8; ++q) {
        if (IsRuleByte(*q)) return q;
      }
    }
    p += 8;
  }
#endif
  for (; p < end; ++p) {
    if (IsRuleByte(*p)) return p;
  }
  return end;
}

}  // namespace

LineReader::LineReader(platform::Dos& dos, platform::FileHandle file,
                       std::size_t block_size)
    : LineReader([&dos, file](std::span<char> buffer) {
                   return dos.Read(file, buffer);
                 },
                 block_size) {}

LineReader::LineReader(Source source, std::size_t block_size)
    : source_(std::move(source)), buffer_(block_size == 0 ? 1 : block_size) {}

bool LineReader::Refill() {
  if (at_end_) return false;
  auto result = source_(std::span<char>(buffer_.data(), buffer_.size()));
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
  ReadLine(line);
  return line;
}

void LineReader::ReadLine(std::string& line) {
  line.clear();
  bool lf_last = false;  // the byte just before is a LF of this line
  while (Fill()) {
    // Copy the run of ordinary bytes up to the next byte the rules look at.
    const char* p = buffer_.data() + begin_;
    std::size_t run = static_cast<std::size_t>(
        FindRuleByte(p, buffer_.data() + end_) - p);
    if (run > 0) {
      if (line.size() + run > kMaxTextLength) Raise(err::kOutOfStringSpace);
      line.append(p, run);
      begin_ += run;
      lf_last = false;
      continue;
    }
    char b = *p;
    if (b == kEndOfData) {
      // Neither this byte nor any after it is ever read.
      at_end_ = true;
      begin_ = end_ = 0;
      return;
    }
    ++begin_;
    if (b == kNul) {
      lf_last = false;  // a NUL between a LF and a CR separates them
      continue;
    }
    if (b == kCr && !lf_last) {
      if (Fill() && buffer_[begin_] == kLf) ++begin_;
      return;
    }
    if (line.size() + 1 > kMaxTextLength) Raise(err::kOutOfStringSpace);
    line += b;
    lf_last = b == kLf;
  }
}

}  // namespace zukira
