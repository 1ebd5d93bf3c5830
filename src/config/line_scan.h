// The scans under the line reader: where the next byte lies that the line
// rules look at (CR, LF, NUL, 0x1A), and whole runs of ordinary lines (bytes,
// then CR LF) found 64-byte chunk by 64-byte chunk with the widest vector
// instructions the processor has, chosen when the program runs; and, for a
// reader of the bytes before the reader (the configuration check), the
// first NUL or 0x1A and whether a byte beyond ASCII comes before it. A small
// block goes to a kernel that needs no question to the processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zukira::line_scan {

inline constexpr char kCr = 0x0D;
inline constexpr char kLf = 0x0A;
inline constexpr char kNul = 0x00;
inline constexpr char kEndOfData = 0x1A;
inline constexpr char kQuote = '\'';

// The kernels test 64 bytes at a time, one bit of a mask for each byte.
inline constexpr std::size_t kChunkSize = 64;

// A 64-byte chunk of a block's buffer: the kernels load whole chunks, and an
// aligned one lies in a single cache line.
struct alignas(kChunkSize) Chunk {
  char bytes[kChunkSize];
};

// A run of ordinary lines spans fewer 64-byte chunks than this from its
// start, so that none of its lines passes the text limit.
inline constexpr std::size_t kChunksPerRun = 32767 / kChunkSize;

constexpr bool IsRuleByte(char c) {
  return c == kCr || c == kLf || c == kNul || c == kEndOfData;
}

// The first byte from p on that the rules look at, or end: eight bytes at a
// time are tested for a byte below 0x20, and only such a byte is looked at
// on its own.
inline const char* ScanRuleByte(const char* p, const char* end) {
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

// Finds the ordinary lines of block[0, size) from the line that begins at
// offset at: the offsets of their CRs into out, up to out_end or to a line
// that is not one (or that would not end within kChunksPerRun chunks), and
// returns the end of what it wrote. Writes up to 64 entries past out_end.
// The block's buffer has a chunk's room past size.
using Finder = std::uint32_t* (*)(const char* block, std::size_t size,
                                  std::size_t at, std::uint32_t* out,
                                  const std::uint32_t* out_end);

// Counts the ordinary lines of block[0, size) that begin with a quote, from
// the line that begins at offset at up to the first line that is not one
// (or whose LF would not lie within kChunksPerRun chunks of at's chunk).
// Returns how many, and puts the offset past the last one's LF into past
// (at when there is none).
using Counter = std::size_t (*)(const char* block, std::size_t size,
                                std::size_t at, std::size_t* past);

// Finds the first NUL or 0x1A of the size bytes at p and returns its offset,
// or size when there is none; sets *high when a byte from 0x80 up stands
// before it, and leaves it as it was otherwise.
using EndByteFinder = std::size_t (*)(const char* p, std::size_t size, bool* high);

// Every finder this machine can run, the portable one first and the
// widest, the one FindOrdinaryRun takes for a large block, last.
std::vector<Finder> AvailableFinders();
// Every counter this machine can run, in the order of AvailableFinders.
std::vector<Counter> AvailableCounters();
// Every end-byte finder this machine can run, in the same order.
std::vector<EndByteFinder> AvailableEndByteFinders();

// The finder and the counter that suit a block of size bytes.
std::uint32_t* FindOrdinaryRun(const char* block, std::size_t size,
                               std::size_t at, std::uint32_t* out,
                               const std::uint32_t* out_end);
std::size_t CountQuotedRun(const char* block, std::size_t size, std::size_t at,
                           std::size_t* past);
// The end-byte finder that suits size bytes.
std::size_t FindEndByte(const char* p, std::size_t size, bool* high);

}  // namespace zukira::line_scan
