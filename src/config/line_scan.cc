#include "config/line_scan.h"

#include "config/line_scan_kernels.h"

namespace zukira::line_scan {
namespace {

ZUKIRA_SCALAR_STORES std::uint32_t* FindPortable(const char* block, std::size_t size,
                                                 std::size_t at, std::uint32_t* out,
                                                 const std::uint32_t* out_end) {
  return FindRun<PortableKernel>(block, size, at, out, out_end);
}

std::size_t CountPortable(const char* block, std::size_t size, std::size_t at,
                          std::size_t* past) {
  return CountRun<PortableKernel>(block, size, at, past);
}

std::size_t FindEndBytePortable(const char* p, std::size_t size, bool* high) {
  return ScanEndByte<PortableKernel>(p, size, high);
}

// The widest kernel costs questions to the processor, asked once, when the
// first large block is read (each costs a trip to the hypervisor on a
// virtual machine).
Finder WidestFinder() {
  static const Finder widest = AvailableFinders().back();
  return widest;
}

Counter WidestCounter() {
  static const Counter widest = AvailableCounters().back();
  return widest;
}

EndByteFinder WidestEndByteFinder() {
  static const EndByteFinder widest = AvailableEndByteFinders().back();
  return widest;
}

// Below this many bytes a block goes to the kernel that needs no question
// to the processor: asking would cost more than the wider kernel saves.
constexpr std::size_t kVectorBlock = 4096;
#if defined(__x86_64__)
constexpr Finder kSmallBlockFinder = FindSse2;
constexpr Counter kSmallBlockCounter = CountSse2;
constexpr EndByteFinder kSmallBlockEndByteFinder = FindEndByteSse2;
#else
constexpr Finder kSmallBlockFinder = FindPortable;
constexpr Counter kSmallBlockCounter = CountPortable;
constexpr EndByteFinder kSmallBlockEndByteFinder = FindEndBytePortable;
#endif

#if !defined(ZUKIRA_X86_KERNELS)
// Off x86 the portable kernels are all there is.
std::vector<Finder> X86Finders() { return {}; }
std::vector<Counter> X86Counters() { return {}; }
std::vector<EndByteFinder> X86EndByteFinders() { return {}; }
#endif

// The portable kernel of a scan, then the others.
template <class Scan>
std::vector<Scan> WithPortable(Scan portable, std::vector<Scan> others) {
  others.insert(others.begin(), portable);
  return others;
}

}  // namespace

std::vector<Finder> AvailableFinders() { return WithPortable(FindPortable, X86Finders()); }

std::vector<Counter> AvailableCounters() {
  return WithPortable(CountPortable, X86Counters());
}

std::vector<EndByteFinder> AvailableEndByteFinders() {
  return WithPortable(FindEndBytePortable, X86EndByteFinders());
}

std::uint32_t* FindOrdinaryRun(const char* block, std::size_t size,
                               std::size_t at, std::uint32_t* out,
                               const std::uint32_t* out_end) {
  Finder finder = size >= kVectorBlock ? WidestFinder() : kSmallBlockFinder;
  return finder(block, size, at, out, out_end);
}

std::size_t CountQuotedRun(const char* block, std::size_t size, std::size_t at,
                           std::size_t* past) {
  Counter counter = size >= kVectorBlock ? WidestCounter() : kSmallBlockCounter;
  return counter(block, size, at, past);
}

std::size_t FindEndByte(const char* p, std::size_t size, bool* high) {
  EndByteFinder finder =
      size >= kVectorBlock ? WidestEndByteFinder() : kSmallBlockEndByteFinder;
  return finder(p, size, high);
}

}  // namespace zukira::line_scan
