#include "config/line_reader.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUKIRA_X86_MAPPERS 1
#endif

#include "console/text.h"
#include "errors/basic_error.h"
#include "errors/dos_errors.h"

namespace zukira {
namespace {

constexpr char kCr = LineReader::kCr;
constexpr char kLf = LineReader::kLf;
constexpr char kNul = 0x00;
constexpr char kEndOfData = LineReader::kEndOfData;

constexpr bool IsRuleByte(char c) {
  return c == kCr || c == kLf || c == kNul || c == kEndOfData;
}

using Marks = LineReader::Marks;

// The marks of up to 64 bytes, one at a time.
Marks MarksOf(const char* p, std::size_t size) {
  Marks m;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == kCr) m.cr |= bit;
    if (p[i] == kLf) m.lf |= bit;
    if (IsRuleByte(p[i])) m.rules |= bit;
  }
  return m;
}

void MapPortable(const char* bytes, std::size_t size, Marks* marks) {
  for (std::size_t at = 0; at < size; at += 64) {
    *marks++ = MarksOf(bytes + at, size - at < 64 ? size - at : 64);
  }
}

#if defined(ZUKIRA_X86_MAPPERS)

// The hits of one vector as the bits of its part of a word of marks.
__attribute__((target("sse2"))) std::uint64_t Bits(__m128i hits, int part) {
  return static_cast<std::uint64_t>(
             static_cast<unsigned>(_mm_movemask_epi8(hits)))
         << (16 * part);
}

__attribute__((target("avx2"))) std::uint64_t Bits(__m256i hits, int part) {
  return static_cast<std::uint64_t>(
             static_cast<std::uint32_t>(_mm256_movemask_epi8(hits)))
         << (32 * part);
}

__attribute__((target("sse2"))) void MapSse2(const char* bytes,
                                             std::size_t size, Marks* marks) {
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i nul = _mm_setzero_si128();
  const __m128i eod = _mm_set1_epi8(kEndOfData);
  std::size_t at = 0;
  for (; size - at >= 64; at += 64) {
    Marks m;
    for (int part = 0; part < 4; ++part) {
      __m128i v = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(bytes + at + 16 * part));
      __m128i is_cr = _mm_cmpeq_epi8(v, cr);
      __m128i is_lf = _mm_cmpeq_epi8(v, lf);
      m.cr |= Bits(is_cr, part);
      m.lf |= Bits(is_lf, part);
      m.rules |= Bits(_mm_or_si128(_mm_or_si128(is_cr, is_lf),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, nul),
                                                _mm_cmpeq_epi8(v, eod))),
                      part);
    }
    *marks++ = m;
  }
  if (at < size) *marks = MarksOf(bytes + at, size - at);
}

__attribute__((target("avx2"))) void MapAvx2(const char* bytes,
                                             std::size_t size, Marks* marks) {
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i lf = _mm256_set1_epi8(kLf);
  const __m256i nul = _mm256_setzero_si256();
  const __m256i eod = _mm256_set1_epi8(kEndOfData);
  std::size_t at = 0;
  for (; size - at >= 64; at += 64) {
    Marks m;
    for (int part = 0; part < 2; ++part) {
      __m256i v = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(bytes + at + 32 * part));
      __m256i is_cr = _mm256_cmpeq_epi8(v, cr);
      __m256i is_lf = _mm256_cmpeq_epi8(v, lf);
      m.cr |= Bits(is_cr, part);
      m.lf |= Bits(is_lf, part);
      m.rules |= Bits(_mm256_or_si256(_mm256_or_si256(is_cr, is_lf),
                                      _mm256_or_si256(_mm256_cmpeq_epi8(v, nul),
                                                      _mm256_cmpeq_epi8(v, eod))),
                      part);
    }
    *marks++ = m;
  }
  if (at < size) *marks = MarksOf(bytes + at, size - at);
}

__attribute__((target("avx512f,avx512bw"))) void MapAvx512(
    const char* bytes, std::size_t size, Marks* marks) {
  const __m512i cr = _mm512_set1_epi8(kCr);
  const __m512i lf = _mm512_set1_epi8(kLf);
  const __m512i nul = _mm512_setzero_si512();
  const __m512i eod = _mm512_set1_epi8(kEndOfData);
  std::size_t at = 0;
  for (; size - at >= 64; at += 64) {
    __m512i v = _mm512_loadu_si512(bytes + at);
    __mmask64 is_cr = _mm512_cmpeq_epi8_mask(v, cr);
    __mmask64 is_lf = _mm512_cmpeq_epi8_mask(v, lf);
    // The masks joined in mask registers, each moved out once.
    __mmask64 rules = _kor_mask64(
        _kor_mask64(is_cr, is_lf),
        _kor_mask64(_mm512_cmpeq_epi8_mask(v, nul), _mm512_cmpeq_epi8_mask(v, eod)));
    *marks++ = {_cvtmask64_u64(is_cr), _cvtmask64_u64(is_lf),
                _cvtmask64_u64(rules)};
  }
  if (at < size) *marks = MarksOf(bytes + at, size - at);
}

#endif  // ZUKIRA_X86_MAPPERS

}  // namespace

std::vector<LineReader::Mapper> LineReader::AvailableMappers() {
  std::vector<Mapper> mappers = {MapPortable};
#if defined(ZUKIRA_X86_MAPPERS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) mappers.push_back(MapSse2);
  if (__builtin_cpu_supports("avx2")) mappers.push_back(MapAvx2);
  if (__builtin_cpu_supports("avx512bw")) mappers.push_back(MapAvx512);
#endif
  return mappers;
}

namespace {

LineReader::Mapper WidestMapper() {
  static const LineReader::Mapper widest = LineReader::AvailableMappers().back();
  return widest;
}

}  // namespace

LineReader::LineReader(platform::Dos& dos, platform::FileHandle file,
                       std::size_t block_size)
    : LineReader([&dos, file](std::span<char> buffer) {
                   return dos.Read(file, buffer);
                 },
                 block_size) {}

LineReader::LineReader(Source source, std::size_t block_size)
    : source_(std::move(source)),
      mapper_(WidestMapper()),
      buffer_(block_size == 0 ? 1 : block_size),
      marks_((buffer_.size() + 63) / 64 + 1) {}

bool LineReader::Refill() {
  if (at_end_) return false;
  auto result = source_(std::span<char>(buffer_.data(), buffer_.size()));
  if (!result.ok()) Raise(ErrorNumberFor(result.error));
  std::size_t size = *result.value;
  next_ = buffer_.data();
  end_ = next_ + size;
  if (size == 0) {
    at_end_ = true;
    return false;
  }
  std::size_t words = (size + 63) / 64;
  mapper_(next_, size, marks_.data());
  marks_[words] = {};
  word_ = marks_.data();
  words_end_ = word_ + words;
  word_base_ = next_;
  bits_ = word_->rules;
  return true;
}

bool LineReader::FindOrdinaryLines() {
  const char* block = buffer_.data();
  std::uint32_t* const first = line_ends_.data();
  std::uint32_t* out = first;
  line_start_ = next_;
  auto at = static_cast<std::size_t>(next_ - block);
  auto size = static_cast<std::size_t>(end_ - block);
  if (at < size) {
    std::size_t w = at / 64;
    const std::size_t last = std::min((size + 63) / 64, w + kWordsAtATime);
    std::uint64_t from = ~std::uint64_t{0} << (at % 64);  // bits from next_ on
    std::uint64_t carry = 0;  // the LF of a CR LF that crosses into word w
    for (; w < last && out < first + kLinesAtATime; ++w) {
      const Marks& m = marks_[w];
      // The CRs with a LF after them (the LF may begin the next word), their
      // LFs, and every other byte the rules look at. The clear word past the
      // block keeps a CR at its very end out of the pairs: its LF, if any,
      // is still to be read.
      std::uint64_t pair_cr = m.cr & ((m.lf >> 1) | (marks_[w + 1].lf << 63));
      std::uint64_t pair_lf = (pair_cr << 1) | carry;
      carry = pair_cr >> 63;
      std::uint64_t other = m.rules & ~(pair_cr | pair_lf) & from;
      pair_cr &= from;
      from = ~std::uint64_t{0};
      // A line that is not ordinary ends the run before it.
      if (other != 0) pair_cr &= (other & (~other + 1)) - 1;
      // The CRs found go out four at a time without a branch per line: all
      // four are written, and the run grows by those that were there.
      auto base = static_cast<std::uint32_t>(w * 64);
      for (int i = 0; i < 4; ++i) {
        *out = base + static_cast<std::uint32_t>(std::countr_zero(pair_cr));
        out += pair_cr != 0;
        pair_cr &= pair_cr - 1;
      }
      for (; pair_cr != 0; pair_cr &= pair_cr - 1) {
        *out++ = base + static_cast<std::uint32_t>(std::countr_zero(pair_cr));
      }
      if (other != 0) break;
    }
  }
  line_ = first;
  lines_end_ = out;
  if (out == first) return false;
  // Past the run; the marks before it are dropped.
  next_ = block + out[-1] + 2;
  at = static_cast<std::size_t>(next_ - block);
  word_ = marks_.data() + at / 64;
  word_base_ = block + at / 64 * 64;
  bits_ = word_->rules & (~std::uint64_t{0} << (at % 64));
  return true;
}

std::string_view LineReader::ReadAnyLine() {
  if (!Fill()) return {};
  const char* start = next_;
  bool lf_last = false;  // the byte just before next_ is a LF of this line
  while (true) {
    const char* r = PeekRule();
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
    DropRule();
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
    const char* r = PeekRule();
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
    DropRule();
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
