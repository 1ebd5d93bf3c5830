// The x86 scan kernels, SSE2, AVX2 and AVX-512, and the questions to the
// processor that tell which of them it runs.
#include "config/line_scan_kernels.h"

#if defined(ZUKIRA_X86_KERNELS)

#include <cpuid.h>
#include <immintrin.h>

namespace zukira::line_scan {
namespace {

// Each finder below is compiled for its instructions with everything it
// calls inlined (flatten), so that the whole run is code of that kernel.
// The machines with AVX2 have the bit instructions too.
#define ZUKIRA_SSE2 __attribute__((target("sse2")))
#define ZUKIRA_AVX2 __attribute__((target("avx2,popcnt,bmi,bmi2")))
#define ZUKIRA_AVX512 \
  __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2")))

// Fills the 64-bit masks from four 16-byte pieces, with bit i standing for byte p[i]. Each piece
// is ORed into its own 16 bits, which needs the masks of a new ChunkMasks to start at zero.
struct Sse2Kernel {
  static ZUKIRA_SSE2 inline ChunkMasks Of(const char* p, std::size_t size) {
    // The loop below loads 64 bytes from p whatever size says, so a shorter rest of the block must
    // not reach it.
    if (size <= 64) return PortableKernel::Of(p, size);
    ChunkMasks m;
    for (int part = 0; part < 4; ++part) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8(kCr));
      __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8(kLf));
      __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfData)));
      __m128i rules = _mm_or_si128(_mm_or_si128(cr, lf), ends);
      // The movemask gives 16 bits in an int. They are widened to 64 bits before the shift,
      // because the last piece moves them up by 48. A match at byte 5 of piece 2 becomes bit 5 +
      // 32 = 37.
      auto bits = [part](__m128i x) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(x))}
               << (16 * part);
      };
      m.cr |= bits(cr);
      m.lf |= bits(lf);
      m.rules |= bits(rules);
      m.quote |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(kQuote)));
      m.ends |= bits(ends);
      // No compare is needed here: movemask collects the top bit of each byte, which is set
      // exactly for the values 0x80 to 0xFF.
      m.high |= bits(v);
    }
    return m;
  }
};

// The same masks as Sse2Kernel from two 32-byte halves, so the portable kernel again takes what
// may be too short to load.
struct Avx2Kernel {
  static ZUKIRA_AVX2 inline ChunkMasks Of(const char* p, std::size_t size) {
    if (size <= 64) return PortableKernel::Of(p, size);
    ChunkMasks m;
    for (int half = 0; half < 2; ++half) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
      __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kCr));
      __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kLf));
      __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                                     _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kEndOfData)));
      __m256i rules = _mm256_or_si256(_mm256_or_si256(cr, lf), ends);
      // The lambda is a function of its own and does not take over the target of Of, so it names
      // the target again to be able to use the AVX2 intrinsics. The cast to 32 unsigned bits
      // matters too: a match at byte 31 makes the int negative, and sign extension would set bits
      // 32 to 63 as well.
      auto bits = [half](__m256i x) ZUKIRA_AVX2 {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(x))}
               << (32 * half);
      };
      m.cr |= bits(cr);
      m.lf |= bits(lf);
      m.rules |= bits(rules);
      m.quote |= bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kQuote)));
      m.ends |= bits(ends);
      m.high |= bits(v);
    }
    return m;
  }
};

struct Avx512Kernel {
  static ZUKIRA_AVX512 inline ChunkMasks Of(const char* p, std::size_t size) {
    // Past the block, a masked load reads nothing.
    __m512i v;
    __mmask64 live = ~__mmask64{0};
    if (size >= 64) {
      v = _mm512_loadu_si512(p);
    } else {
      // One bit for each byte that may be read: size 5 gives 0x1F, size 0 gives no bits. A size of
      // 64 has to take the other branch, since shifting a 64-bit value by 64 is undefined.
      live = (__mmask64{1} << size) - 1;
      v = _mm512_maskz_loadu_epi8(live, p);
    }
    __mmask64 cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kCr));
    __mmask64 lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kLf));
    // The masked load fills the lanes past the block with zero, and they would pass for zero bytes
    // of the text. Testing under live leaves them out. The other compares do without it, as long
    // as none of their constants is zero.
    __mmask64 ends = _kor_mask64(_mm512_mask_testn_epi8_mask(live, v, v),
                                 _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kEndOfData)));
    __mmask64 rules = _kor_mask64(_kor_mask64(cr, lf), ends);
    __mmask64 quote = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kQuote));
    __mmask64 high = _mm512_movepi8_mask(v);
    // The values are matched to the members of ChunkMasks by position, so this order must follow
    // the order of their declaration.
    return {_cvtmask64_u64(cr),    _cvtmask64_u64(lf),   _cvtmask64_u64(rules),
            _cvtmask64_u64(quote), _cvtmask64_u64(ends), _cvtmask64_u64(high)};
  }
};

// May run only where DetectCpuFeatures reports avx2, since flatten puts these instructions into
// the whole body.
ZUKIRA_SCALAR_STORES __attribute__((target("avx2,popcnt,bmi,bmi2"), flatten))
std::uint32_t* FindAvx2(
    const char* block, std::size_t size, std::size_t at, std::uint32_t* out,
    const std::uint32_t* out_end) {
  return FindRun<Avx2Kernel>(block, size, at, out, out_end);
}

ZUKIRA_SCALAR_STORES
__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"), flatten))
std::uint32_t* FindAvx512(const char* block, std::size_t size, std::size_t at,
                          std::uint32_t* out, const std::uint32_t* out_end) {
  return FindRun<Avx512Kernel>(block, size, at, out, out_end);
}

__attribute__((target("avx2,popcnt,bmi,bmi2"), flatten)) std::size_t CountAvx2(
    const char* block, std::size_t size, std::size_t at, std::size_t* past) {
  return CountRun<Avx2Kernel>(block, size, at, past);
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"), flatten))
std::size_t CountAvx512(const char* block, std::size_t size, std::size_t at,
                        std::size_t* past) {
  return CountRun<Avx512Kernel>(block, size, at, past);
}

__attribute__((target("avx2,popcnt,bmi,bmi2"), flatten)) std::size_t FindEndByteAvx2(
    const char* p, std::size_t size, bool* high) {
  return ScanEndByte<Avx2Kernel>(p, size, high);
}

__attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2"), flatten))
std::size_t FindEndByteAvx512(const char* p, std::size_t size, bool* high) {
  return ScanEndByte<Avx512Kernel>(p, size, high);
}

// The instruction sets the processor has and the system saves the state of:
// three questions to the processor.
struct CpuFeatures {
  bool sse2 = false;
  bool avx2 = false;    // with POPCNT, BMI1 and BMI2
  bool avx512 = false;  // AVX-512 F and BW, the same
};

CpuFeatures DetectCpuFeatures() {
  CpuFeatures features;
  unsigned a = 0, b = 0, c = 0, d = 0;
  // A result of 0 means that leaf 1 is not available; every feature then stays false.
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return features;
  features.sse2 = (d & bit_SSE2) != 0;
  // Taken now because the query of leaf 7 below overwrites c.
  bool popcnt = (c & bit_POPCNT) != 0;
  // XGETBV is an invalid instruction unless OSXSAVE is set, and the AVX2 and AVX-512 bits are in
  // leaf 7. Without either, only the SSE2 answer is returned.
  if ((c & bit_OSXSAVE) == 0 || __get_cpuid_max(0, nullptr) < 7) return features;
  unsigned state = 0, state_high = 0;
  __asm__("xgetbv" : "=a"(state), "=d"(state_high) : "c"(0));
  bool vector_state = (state & 0x06) == 0x06;  // XMM and YMM saved
  // A state of 0x07 passes the test for AVX2, but here it gives 0x06 instead of 0xE6, so AVX-512
  // stays off even if the processor has it.
  bool mask_state = (state & 0xE6) == 0xE6;    // and the AVX-512 state
  __cpuid_count(7, 0, a, b, c, d);
  bool bits = popcnt && (b & bit_BMI) != 0 && (b & bit_BMI2) != 0;
  // Every instruction set named in the AVX2 target strings is asked for here. A set added to those
  // strings needs its test in this function too.
  features.avx2 = vector_state && bits && (b & bit_AVX2) != 0;
  features.avx512 = features.avx2 && mask_state && (b & bit_AVX512F) != 0 &&
                    (b & bit_AVX512BW) != 0;
  return features;
}

}  // namespace

// The SSE2 functions stand outside the unnamed namespace, so other source files can link to them
// directly; such a caller does not pass through the processor check in Runnable.
ZUKIRA_SCALAR_STORES __attribute__((target("sse2"), flatten)) std::uint32_t* FindSse2(
    const char* block, std::size_t size, std::size_t at, std::uint32_t* out,
    const std::uint32_t* out_end) {
  return FindRun<Sse2Kernel>(block, size, at, out, out_end);
}

__attribute__((target("sse2"), flatten)) std::size_t CountSse2(
    const char* block, std::size_t size, std::size_t at, std::size_t* past) {
  return CountRun<Sse2Kernel>(block, size, at, past);
}

__attribute__((target("sse2"), flatten)) std::size_t FindEndByteSse2(
    const char* p, std::size_t size, bool* high) {
  return ScanEndByte<Sse2Kernel>(p, size, high);
}

namespace {

// Of the three kernels of one scan, those that this processor runs.
template <class Scan>
std::vector<Scan> Runnable(Scan sse2, Scan avx2, Scan avx512) {
  // The list runs from the narrowest kernel to the widest, and is empty when no feature was found.
  // All three lists come from the same questions, so an index means the same kernel in each: with
  // AVX2 but no AVX-512 they hold two entries, SSE2 first.
  CpuFeatures features = DetectCpuFeatures();
  std::vector<Scan> scans;
  if (features.sse2) scans.push_back(sse2);
  if (features.avx2) scans.push_back(avx2);
  if (features.avx512) scans.push_back(avx512);
  return scans;
}

}  // namespace

std::vector<Finder> X86Finders() { return Runnable<Finder>(FindSse2, FindAvx2, FindAvx512); }

std::vector<Counter> X86Counters() {
  return Runnable<Counter>(CountSse2, CountAvx2, CountAvx512);
}

std::vector<EndByteFinder> X86EndByteFinders() {
  return Runnable<EndByteFinder>(FindEndByteSse2, FindEndByteAvx2, FindEndByteAvx512);
}

}  // namespace zukira::line_scan

#endif  // ZUKIRA_X86_KERNELS
