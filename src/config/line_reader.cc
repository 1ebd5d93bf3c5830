#include "config/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ZUKIRA_X86_UNITS 1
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
constexpr char kQuote = LineReader::kQuote;

constexpr bool IsRuleByte(char c) {
  return c == kCr || c == kLf || c == kNul || c == kEndOfData;
}

// The first byte from p on that the rules look at, or end: eight bytes at a
// time are tested for a byte below 0x20, and only such a byte is looked at
// on its own.
const char* ScanRuleByte(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if (((w - kOnes * 0x20) & ~w & kHighs) != 0) break;
    p += 8;
  }
  for (; p < end; ++p) {
    if (IsRuleByte(*p)) return p;
  }
  return end;
}

// The bytes of one 64-byte word that the rules look at: bit i for byte i.
struct Marks {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t rules = 0;  // CR, LF, NUL and 0x1A
  std::uint64_t quote = 0;
};

// Each unit gives the marks of the size bytes at p (64 or fewer count; bits
// past them stay clear). A unit loads a whole word only when the block holds
// more than one from p.
struct Portable {
  static Marks Of(const char* p, std::size_t size) {
    Marks m;
    std::size_t n = size < 64 ? size : 64;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t bit = std::uint64_t{1} << i;
      if (IsRuleByte(p[i])) m.rules |= bit;
      if (p[i] == kCr) m.cr |= bit;
      if (p[i] == kLf) m.lf |= bit;
      if (p[i] == kQuote) m.quote |= bit;
    }
    return m;
  }
};

// The run of ordinary lines: for each word, the CRs of CR LF pairs, their
// LFs, and every other byte the rules look at; the run ends before the first
// such other byte. A CR at the very end of the block is not in a pair: its
// LF, if any, is still to be read.
template <class Unit>
std::uint32_t* FindRun(const char* block, std::size_t size, std::size_t at,
                       std::uint32_t* out, const std::uint32_t* out_end) {
  std::size_t w = at / 64;
  const std::size_t words = (size + 63) / 64;
  const std::size_t last = std::min(words, w + LineReader::kWordsAtATime);
  std::uint64_t from = ~std::uint64_t{0} << (at % 64);  // bits from at on
  std::uint64_t carry = 0;  // the LF of a CR LF that crosses into word w
  for (; w < last && out < out_end; ++w) {
    const char* p = block + w * 64;
    const std::size_t left = size - w * 64;
    Marks m = Unit::Of(p, left);
    // The LF after the word's last byte is the next word's first.
    std::uint64_t next_lf = left > 64 && p[64] == kLf ? 1 : 0;
    std::uint64_t pair_cr = m.cr & ((m.lf >> 1) | (next_lf << 63));
    std::uint64_t pair_lf = (pair_cr << 1) | carry;
    carry = pair_cr >> 63;
    std::uint64_t other = m.rules & ~(pair_cr | pair_lf) & from;
    pair_cr &= from;
    from = ~std::uint64_t{0};
    if (other != 0) pair_cr &= (other & (~other + 1)) - 1;
    // Four are written whatever the count, and the run grows by the count.
    // The compiler is not to learn that the rest may be clear: a branch on
    // it would be a guess per line.
    auto base = static_cast<std::uint32_t>(w * 64);
    int count = std::popcount(pair_cr);
    std::uint64_t rest = pair_cr;
    auto put = [&](int i) {
      out[i] = base + static_cast<std::uint32_t>(std::countr_zero(rest));
      rest &= rest - 1;
      asm("" : "+r"(rest));
    };
    put(0);
    put(1);
    put(2);
    put(3);
    if (count > 4) {
      for (std::uint32_t* more = out + 4; rest != 0; rest &= rest - 1) {
        *more++ = base + static_cast<std::uint32_t>(std::countr_zero(rest));
      }
    }
    out += count;
    if (other != 0) break;
  }
  return out;
}

// The run of quoted lines, counted by their LFs: a LF where a CR stands
// before it and a quote after it. The run ends at the first byte that breaks
// that pattern (a CR without its LF, a LF without its CR, a NUL, 0x1A, a line
// beginning with anything but a quote) or at the end of the last word; the
// lines whose LF comes before that end are the run.
template <class Unit>
std::size_t CountRun(const char* block, std::size_t size, std::size_t at,
                     std::size_t* past) {
  *past = at;
  const std::size_t first = at / 64;
  const std::size_t words = (size + 63) / 64;
  const std::size_t last = std::min(words, first + LineReader::kWordsAtATime);
  const std::uint64_t from = ~std::uint64_t{0} << (at % 64);  // bits from at on
  std::uint64_t live = from;  // the bits of word w that are in the run's reach
  std::uint64_t cr_in = 0;     // a CR as the last byte of the word before
  std::uint64_t start_in = std::uint64_t{1} << (at % 64);  // a line begins
  std::uint64_t lf = 0;
  std::uint64_t broken = 0;
  std::size_t count = 0;
  std::size_t w = first;
  for (; w < last; ++w) {
    Marks m = Unit::Of(block + w * 64, size - w * 64);
    std::uint64_t cr = m.cr & live;
    lf = m.lf & live;
    std::uint64_t starts = (lf << 1) | start_in;
    broken = (((cr << 1) | cr_in) ^ lf) | (starts & ~m.quote) |
             (m.rules & ~(m.cr | m.lf) & live);
    cr_in = cr >> 63;
    start_in = lf >> 63;
    live = ~std::uint64_t{0};
    if (broken != 0) break;
    count += static_cast<std::size_t>(std::popcount(lf));
  }
  if (broken != 0) {
    lf &= (broken & (~broken + 1)) - 1;  // the LFs before the first break
    count += static_cast<std::size_t>(std::popcount(lf));
  } else {
    lf = 0;
  }
  if (count == 0) return 0;
  // The last LF counted: in word w, or in the last word before it that has one.
  while (lf == 0) {
    --w;
    lf = Unit::Of(block + w * 64, size - w * 64).lf & (w == first ? from : ~std::uint64_t{0});
  }
  *past = w * 64 + static_cast<std::size_t>(std::bit_width(lf));
  return count;
}

// (GCC would gather the four stores of a word in a vector register.)
#if defined(__GNUC__) && !defined(__clang__)
#define ZUKIRA_SCALAR_STORES __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define ZUKIRA_SCALAR_STORES
#endif

ZUKIRA_SCALAR_STORES std::uint32_t* FindPortable(const char* block, std::size_t size,
                            std::size_t at, std::uint32_t* out,
                            const std::uint32_t* out_end) {
  return FindRun<Portable>(block, size, at, out, out_end);
}

std::size_t CountPortable(const char* block, std::size_t size, std::size_t at,
                          std::size_t* past) {
  return CountRun<Portable>(block, size, at, past);
}

#if defined(ZUKIRA_X86_UNITS)

// Each finder below is compiled for its unit with everything it calls
// inlined (flatten), so that the whole run is code of that unit. The
// machines with AVX2 have the bit instructions too.
#define ZUKIRA_SSE2 __attribute__((target("sse2")))
#define ZUKIRA_AVX2 __attribute__((target("avx2,popcnt,bmi,bmi2")))
#define ZUKIRA_AVX512 \
  __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2")))

struct Sse2 {
  static ZUKIRA_SSE2 inline Marks Of(const char* p, std::size_t size) {
    if (size <= 64) return Portable::Of(p, size);
    Marks m;
    for (int part = 0; part < 4; ++part) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8(kCr));
      __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8(kLf));
      __m128i rules = _mm_or_si128(
          _mm_or_si128(cr, lf),
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                       _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfData))));
      auto bits = [part](__m128i x) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(x))}
               << (16 * part);
      };
      m.cr |= bits(cr);
      m.lf |= bits(lf);
      m.rules |= bits(rules);
      m.quote |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(kQuote)));
    }
    return m;
  }
};

struct Avx2 {
  static ZUKIRA_AVX2 inline Marks Of(const char* p, std::size_t size) {
    if (size <= 64) return Portable::Of(p, size);
    Marks m;
    for (int half = 0; half < 2; ++half) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
      __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kCr));
      __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kLf));
      __m256i rules = _mm256_or_si256(
          _mm256_or_si256(cr, lf),
          _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kEndOfData))));
      auto bits = [half](__m256i x) ZUKIRA_AVX2 {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(x))}
               << (32 * half);
      };
      m.cr |= bits(cr);
      m.lf |= bits(lf);
      m.rules |= bits(rules);
      m.quote |= bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kQuote)));
    }
    return m;
  }
};

struct Avx512 {
  static ZUKIRA_AVX512 inline Marks Of(const char* p, std::size_t size) {
    // Past the block, a masked load reads nothing.
    __m512i v;
    __mmask64 live = ~__mmask64{0};
    if (size >= 64) {
      v = _mm512_loadu_si512(p);
    } else {
      live = (__mmask64{1} << size) - 1;
      v = _mm512_maskz_loadu_epi8(live, p);
    }
    __mmask64 cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kCr));
    __mmask64 lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kLf));
    __mmask64 rules = _kor_mask64(
        _kor_mask64(cr, lf),
        _kor_mask64(_mm512_mask_testn_epi8_mask(live, v, v),
                    _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kEndOfData))));
    __mmask64 quote = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kQuote));
    return {_cvtmask64_u64(cr), _cvtmask64_u64(lf), _cvtmask64_u64(rules),
            _cvtmask64_u64(quote)};
  }
};

ZUKIRA_SCALAR_STORES __attribute__((target("sse2"), flatten)) std::uint32_t* FindSse2(
    const char* block, std::size_t size, std::size_t at, std::uint32_t* out,
    const std::uint32_t* out_end) {
  return FindRun<Sse2>(block, size, at, out, out_end);
}

ZUKIRA_SCALAR_STORES __attribute__((target("avx2,popcnt,bmi,bmi2"), flatten))
std::uint32_t* FindAvx2(
    const char* block, std::size_t size, std::size_t at, std::uint32_t* out,
    const std::uint32_t* out_end) {
  return FindRun<Avx2>(block, size, at, out, out_end);
}

ZUKIRA_SCALAR_STORES
__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"), flatten))
std::uint32_t* FindAvx512(const char* block, std::size_t size, std::size_t at,
                          std::uint32_t* out, const std::uint32_t* out_end) {
  return FindRun<Avx512>(block, size, at, out, out_end);
}

__attribute__((target("sse2"), flatten)) std::size_t CountSse2(
    const char* block, std::size_t size, std::size_t at, std::size_t* past) {
  return CountRun<Sse2>(block, size, at, past);
}

__attribute__((target("avx2,popcnt,bmi,bmi2"), flatten)) std::size_t CountAvx2(
    const char* block, std::size_t size, std::size_t at, std::size_t* past) {
  return CountRun<Avx2>(block, size, at, past);
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"), flatten))
std::size_t CountAvx512(const char* block, std::size_t size, std::size_t at,
                        std::size_t* past) {
  return CountRun<Avx512>(block, size, at, past);
}

#endif  // ZUKIRA_X86_UNITS

#if defined(ZUKIRA_X86_UNITS)

// What the processor has, and the system saves for it: three questions to
// the processor, asked only when a large block is to be read (each costs a
// trip to the hypervisor on a virtual machine).
struct Units {
  bool sse2 = false;
  bool avx2 = false;    // with POPCNT, BMI1 and BMI2
  bool avx512 = false;  // AVX-512 F and BW, the same
};

Units MachineUnits() {
  Units units;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return units;
  units.sse2 = (d & bit_SSE2) != 0;
  bool popcnt = (c & bit_POPCNT) != 0;
  if ((c & bit_OSXSAVE) == 0 || __get_cpuid_max(0, nullptr) < 7) return units;
  unsigned state = 0, state_high = 0;
  __asm__("xgetbv" : "=a"(state), "=d"(state_high) : "c"(0));
  bool vector_state = (state & 0x06) == 0x06;  // XMM and YMM saved
  bool mask_state = (state & 0xE6) == 0xE6;    // and the AVX-512 state
  __cpuid_count(7, 0, a, b, c, d);
  bool bits = popcnt && (b & bit_BMI) != 0 && (b & bit_BMI2) != 0;
  units.avx2 = vector_state && bits && (b & bit_AVX2) != 0;
  units.avx512 = units.avx2 && mask_state && (b & bit_AVX512F) != 0 &&
                 (b & bit_AVX512BW) != 0;
  return units;
}

#endif  // ZUKIRA_X86_UNITS

LineReader::Finder WidestFinder() {
  static const LineReader::Finder widest = LineReader::AvailableFinders().back();
  return widest;
}

LineReader::Counter WidestCounter() {
  static const LineReader::Counter widest = LineReader::AvailableCounters().back();
  return widest;
}

// Below this many bytes a block goes to the finder that needs no question
// to the processor (SSE2 is part of every x86-64 processor): asking would
// cost more than the wider unit saves.
constexpr std::size_t kVectorBlock = 4096;
#if defined(__x86_64__)
constexpr LineReader::Finder kSmallBlockFinder = FindSse2;
constexpr LineReader::Counter kSmallBlockCounter = CountSse2;
#else
constexpr LineReader::Finder kSmallBlockFinder = FindPortable;
constexpr LineReader::Counter kSmallBlockCounter = CountPortable;
#endif

}  // namespace

std::vector<LineReader::Finder> LineReader::AvailableFinders() {
  std::vector<Finder> finders = {FindPortable};
#if defined(ZUKIRA_X86_UNITS)
  Units units = MachineUnits();
  if (units.sse2) finders.push_back(FindSse2);
  if (units.avx2) finders.push_back(FindAvx2);
  if (units.avx512) finders.push_back(FindAvx512);
#endif
  return finders;
}

std::vector<LineReader::Counter> LineReader::AvailableCounters() {
  std::vector<Counter> counters = {CountPortable};
#if defined(ZUKIRA_X86_UNITS)
  Units units = MachineUnits();
  if (units.sse2) counters.push_back(CountSse2);
  if (units.avx2) counters.push_back(CountAvx2);
  if (units.avx512) counters.push_back(CountAvx512);
#endif
  return counters;
}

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
  buffer_ = std::make_unique_for_overwrite<Word[]>((size + 63) / 64 + 1);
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
  Finder finder = size >= kVectorBlock ? WidestFinder() : kSmallBlockFinder;
  lines_end_ = finder(block_, size, static_cast<std::size_t>(next_ - block_),
                      first, first + kLinesAtATime);
  if (lines_end_ == first) return false;
  next_ = block_ + lines_end_[-1] + 2;  // past the run's last CR LF
  return true;
}

std::size_t LineReader::SkipQuotedRun(const char* at) {
  auto size = static_cast<std::size_t>(end_ - block_);
  Counter counter = size >= kVectorBlock ? WidestCounter() : kSmallBlockCounter;
  std::size_t past = 0;
  std::size_t count =
      counter(block_, size, static_cast<std::size_t>(at - block_), &past);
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
