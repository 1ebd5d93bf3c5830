// The scans under the line reader: every kernel this machine runs, finding
// runs of ordinary lines and counting runs of quoted ones, against a plain
// model of what it is to give; and the x86 kernels offered exactly where the
// processor runs them.
#include "config/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/line_texts.h"

namespace zukira::test {
namespace {

using line_scan::AvailableCounters;
using line_scan::AvailableEndByteFinders;
using line_scan::AvailableFinders;
using line_scan::Counter;
using line_scan::EndByteFinder;
using line_scan::Finder;
using line_scan::kChunksPerRun;

// The portable kernel everywhere; on x86 the SSE2 one, which every x86-64
// processor has, and AVX2 and AVX-512 where the processor and the system
// run them, as the compiler's own test of the processor says.
TEST(LineScan, EachKernelIsOfferedWhereTheProcessorRunsIt) {
  std::size_t want = 1;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  bool bits = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
              __builtin_cpu_supports("bmi2");
  bool avx2 = bits && __builtin_cpu_supports("avx2");
  bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                __builtin_cpu_supports("avx512bw");
  if (__builtin_cpu_supports("sse2")) ++want;
  if (avx2) ++want;
  if (avx512) ++want;
#endif
  EXPECT_EQ(AvailableFinders().size(), want);
  EXPECT_EQ(AvailableCounters().size(), want);
  EXPECT_EQ(AvailableEndByteFinders().size(), want);
}

// What a finder is to give: the CRs of CR LF pairs, line after line from
// the one at offset at, up to the first line that ends otherwise or whose CR
// lies kChunksPerRun chunks or more past the chunk of at.
std::vector<std::uint32_t> ModelRun(const std::string& block, std::size_t at) {
  std::vector<std::uint32_t> crs;
  std::size_t p = at;
  while (true) {
    std::size_t r = block.find_first_of(std::string("\r\n\0\x1A", 4), p);
    if (r == std::string::npos || block[r] != '\r' || r + 1 >= block.size() ||
        block[r + 1] != '\n' || r / 64 >= at / 64 + kChunksPerRun) {
      return crs;
    }
    crs.push_back(static_cast<std::uint32_t>(r));
    p = r + 2;
  }
}

TEST(LineScan, EveryFinderFindsWhatTheModelFinds) {
  std::mt19937 random(7);
  // Lines of every length around a chunk, the rule bytes at chunk edges.
  std::vector<std::string> blocks;
  for (int n = 0; n < 200; ++n) {
    std::string block;
    std::size_t size = random() % 400;
    while (block.size() < size) {
      std::size_t length = random() % 130;
      block += std::string(length, 'a');
      int kind = static_cast<int>(random() % 30);
      block += kind == 0 ? std::string("\r") : kind == 1 ? std::string("\n")
             : kind == 2 ? std::string(1, '\0') : kind == 3 ? std::string("\x1A")
             : std::string("\r\n");
    }
    blocks.push_back(block);
  }
  // A block of short lines longer than the window, and one ending in a CR.
  std::string window;
  while (window.size() < 40000) window += "0123456789\r\n";
  blocks.push_back(window);
  blocks.push_back(std::string(70, 'a') + "\r\nbb\r");
  // Whole chunks ending in a CR, LF bytes past them.
  blocks.push_back(std::string(60, 'a') + "\r\nb\r");
  blocks.push_back(std::string(124, 'a') + "\r\nb\r");
  for (Finder finder : AvailableFinders()) {
    for (const std::string& content : blocks) {
      // The buffer as the reader has it: a chunk's room past the block.
      std::vector<char> buffer(content.begin(), content.end());
      buffer.resize(content.size() + 64, '\n');
      std::vector<std::size_t> starts = {0};
      for (std::size_t i = 0; i + 1 < content.size(); ++i) {
        if (content[i] == '\r' && content[i + 1] == '\n') starts.push_back(i + 2);
      }
      for (std::size_t at : starts) {
        if (at >= content.size()) continue;
        std::vector<std::uint32_t> out(content.size() + 128);
        std::uint32_t* end = finder(buffer.data(), content.size(), at, out.data(),
                                    out.data() + content.size() + 64);
        out.resize(static_cast<std::size_t>(end - out.data()));
        ASSERT_EQ(out, ModelRun(content, at)) << "block of " << content.size()
                                              << " bytes from " << at;
      }
    }
  }
}

// What a counter is to give: the lines from offset at on that begin with a
// quote and end in CR LF, up to the first that does not or whose LF lies
// kChunksPerRun chunks or more past the chunk of at; and the offset past the
// last one's LF.
std::pair<std::size_t, std::size_t> ModelCount(const std::string& block, std::size_t at) {
  std::size_t count = 0;
  std::size_t p = at;
  while (p < block.size() && block[p] == '\'') {
    std::size_t r = block.find_first_of(std::string("\r\n\0\x1A", 4), p);
    if (r == std::string::npos || block[r] != '\r' || r + 1 >= block.size() ||
        block[r + 1] != '\n' || (r + 1) / 64 >= at / 64 + kChunksPerRun) {
      break;
    }
    ++count;
    p = r + 2;
  }
  return {count, p};
}

TEST(LineScan, EveryCounterCountsWhatTheModelCounts) {
  std::vector<std::string> blocks;
  for (unsigned n = 0; n < 200; ++n) blocks.push_back(QuotedText(n * 3, n, false));
  for (unsigned n = 0; n < 4; ++n) blocks.push_back(QuotedText(100000, n, true));
  // Quoted lines past the window, lines ending at chunk edges, a CR last.
  std::string window;
  while (window.size() < 40000) window += "'23456789\r\n";
  blocks.push_back(window);
  blocks.push_back("'" + std::string(61, 'a') + "\r\n'" + std::string(61, 'b') + "\r\n");
  blocks.push_back("'" + std::string(62, 'a') + "\r\n'bb\r");
  blocks.push_back("'" + std::string(60, 'a') + "\r\n\r\n'b\r\n");
  std::vector<Counter> counters = AvailableCounters();
  ASSERT_EQ(counters.size(), AvailableFinders().size());
  for (Counter counter : counters) {
    for (const std::string& content : blocks) {
      // The buffer as the reader has it: a chunk's room past the block.
      std::vector<char> buffer(content.begin(), content.end());
      buffer.resize(content.size() + 64, '\n');
      for (std::size_t at = 0; at < content.size(); ++at) {
        if (content[at] != '\'' || (at > 0 && content[at - 1] != '\n')) continue;
        std::size_t past = 0;
        std::size_t count = counter(buffer.data(), content.size(), at, &past);
        ASSERT_EQ(std::make_pair(count, past), ModelCount(content, at))
            << "block of " << content.size() << " bytes from " << at;
      }
    }
  }
}

// What an end-byte finder is to give: the first NUL or 0x1A, or the end,
// and whether a byte from 0x80 up comes before it.
std::pair<std::size_t, bool> ModelEndByte(const std::string& text) {
  std::size_t end = std::min(text.find('\0'), text.find('\x1A'));
  if (end == std::string::npos) end = text.size();
  bool high = false;
  for (std::size_t i = 0; i < end; ++i) high = high || static_cast<unsigned char>(text[i]) >= 0x80;
  return {end, high};
}

TEST(LineScan, EveryEndByteFinderFindsWhatTheModelFinds) {
  std::mt19937 random(11);
  const std::string kBytes("\0\x1A\x80\xFF\r\n\x7F", 7);
  std::vector<std::string> texts;
  for (int n = 0; n < 300; ++n) {
    std::string text(random() % 300, 'a');
    for (std::size_t k = text.empty() ? 0 : random() % 4; k > 0; --k) {
      text[random() % text.size()] = kBytes[random() % kBytes.size()];
    }
    texts.push_back(text);
  }
  // The end byte and a byte beyond ASCII on either side of a chunk's edge,
  // and large blocks, with and without such a byte in their last chunk.
  texts.push_back(std::string(64, 'a') + '\0' + '\x80');
  texts.push_back(std::string(63, 'a') + '\x80' + '\x1A');
  texts.push_back(std::string(127, 'a') + '\x1A' + std::string(64, '\xE3'));
  texts.push_back(std::string(100000, 'a') + '\xE3');
  texts.push_back(std::string(100000, 'a'));
  std::vector<EndByteFinder> finders = AvailableEndByteFinders();
  finders.push_back(line_scan::FindEndByte);
  for (EndByteFinder finder : finders) {
    for (const std::string& text : texts) {
      // The bytes alone: a finder reads nothing past them.
      std::vector<char> bytes(text.begin(), text.end());
      auto [end, high] = ModelEndByte(text);
      for (bool before : {false, true}) {
        bool seen = before;
        ASSERT_EQ(finder(bytes.data(), bytes.size(), &seen), end) << text.size() << " bytes";
        ASSERT_EQ(seen, before || high) << text.size() << " bytes";
      }
    }
  }
}

}  // namespace
}  // namespace zukira::test
