// What the scan kernels share: the masks of a 64-byte chunk, the portable
// kernel that makes them byte by byte, and the finder and counter of runs
// written once over any kernel. A kernel is a type with
//   static ChunkMasks Of(const char* p, std::size_t size);
// giving the masks of the size bytes at p (64 or fewer count; bits past them
// stay clear). A kernel loads a whole chunk only when the block holds more
// than one from p.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/line_scan.h"

namespace zukira::line_scan {

// The bytes of one 64-byte chunk that the rules look at: bit i for byte i.
struct ChunkMasks {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t rules = 0;  // CR, LF, NUL and 0x1A
  std::uint64_t quote = 0;
  std::uint64_t ends = 0;   // NUL and 0x1A
  std::uint64_t high = 0;   // the bytes from 0x80 up
};

struct PortableKernel {
  static ChunkMasks Of(const char* p, std::size_t size) {
    ChunkMasks m;
    std::size_t n = size < kChunkSize ? size : kChunkSize;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t bit = std::uint64_t{1} << i;
      if (IsRuleByte(p[i])) m.rules |= bit;
      if (p[i] == kCr) m.cr |= bit;
      if (p[i] == kLf) m.lf |= bit;
      if (p[i] == kQuote) m.quote |= bit;
      if (p[i] == kNul || p[i] == kEndOfData) m.ends |= bit;
      if (static_cast<unsigned char>(p[i]) >= 0x80) m.high |= bit;
    }
    return m;
  }
};

// The run of ordinary lines: for each chunk, the CRs of CR LF pairs, their
// LFs, and every other byte the rules look at; the run ends before the first
// such other byte. A CR at the very end of the block is not in a pair: its
// LF, if any, is still to be read.
template <class Kernel>
std::uint32_t* FindRun(const char* block, std::size_t size, std::size_t at,
                       std::uint32_t* out, const std::uint32_t* out_end) {
  std::size_t c = at / 64;
  const std::size_t chunks = (size + 63) / 64;
  const std::size_t last = std::min(chunks, c + kChunksPerRun);
  std::uint64_t from = ~std::uint64_t{0} << (at % 64);  // bits from at on
  std::uint64_t carry = 0;  // the LF of a CR LF that crosses into chunk c
  for (; c < last && out < out_end; ++c) {
    const char* p = block + c * 64;
    const std::size_t left = size - c * 64;
    ChunkMasks m = Kernel::Of(p, left);
    // The LF after the chunk's last byte is the next chunk's first.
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
    auto base = static_cast<std::uint32_t>(c * 64);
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
// beginning with anything but a quote) or at the end of the last chunk; the
// lines whose LF comes before that end are the run.
template <class Kernel>
std::size_t CountRun(const char* block, std::size_t size, std::size_t at,
                     std::size_t* past) {
  *past = at;
  const std::size_t first = at / 64;
  const std::size_t chunks = (size + 63) / 64;
  const std::size_t last = std::min(chunks, first + kChunksPerRun);
  const std::uint64_t from = ~std::uint64_t{0} << (at % 64);  // bits from at on
  std::uint64_t live = from;  // the bits of chunk c that are in the run's reach
  std::uint64_t cr_in = 0;     // a CR as the last byte of the chunk before
  std::uint64_t start_in = std::uint64_t{1} << (at % 64);  // a line begins
  std::uint64_t lf = 0;
  std::uint64_t broken = 0;
  std::size_t count = 0;
  std::size_t c = first;
  for (; c < last; ++c) {
    ChunkMasks m = Kernel::Of(block + c * 64, size - c * 64);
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
  // The last LF counted: in chunk c, or in the last chunk before it that has one.
  while (lf == 0) {
    --c;
    lf = Kernel::Of(block + c * 64, size - c * 64).lf & (c == first ? from : ~std::uint64_t{0});
  }
  *past = c * 64 + static_cast<std::size_t>(std::bit_width(lf));
  return count;
}

// The first NUL or 0x1A of the size bytes at p: its offset, or size; *high
// is set when a byte from 0x80 up stands before it.
template <class Kernel>
std::size_t ScanEndByte(const char* p, std::size_t size, bool* high) {
  for (std::size_t at = 0; at < size; at += kChunkSize) {
    ChunkMasks m = Kernel::Of(p + at, size - at);
    if (m.ends != 0) {
      if ((m.high & ((m.ends & (~m.ends + 1)) - 1)) != 0) *high = true;
      return at + static_cast<std::size_t>(std::countr_zero(m.ends));
    }
    if (m.high != 0) *high = true;
  }
  return size;
}

// (GCC would gather the four stores of a chunk in a vector register.)
#if defined(__GNUC__) && !defined(__clang__)
#define ZUKIRA_SCALAR_STORES __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define ZUKIRA_SCALAR_STORES
#endif

#if defined(__x86_64__) || defined(__i386__)
#define ZUKIRA_X86_KERNELS 1

// The kernels of line_scan_x86.cc. The SSE2 ones ask nothing of the
// processor: SSE2 is part of every x86-64 processor.
std::uint32_t* FindSse2(const char* block, std::size_t size, std::size_t at,
                        std::uint32_t* out, const std::uint32_t* out_end);
std::size_t CountSse2(const char* block, std::size_t size, std::size_t at,
                      std::size_t* past);
// The x86 finders this processor can run, narrowest first (SSE2, AVX2,
// AVX-512), and the counters of the same kernels in the same order.
std::vector<Finder> X86Finders();
std::vector<Counter> X86Counters();
std::size_t FindEndByteSse2(const char* p, std::size_t size, bool* high);
std::vector<EndByteFinder> X86EndByteFinders();
#endif

}  // namespace zukira::line_scan
