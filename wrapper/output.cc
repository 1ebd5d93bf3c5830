/*
 * Converts the program's CP932 output to UTF-8 line by line, or keeps its bytes on a Shift-JIS
 * host. Feed holds an unfinished line in pending_, so a two-byte character split between two calls
 * stays whole; Finish must follow the last Feed to give out the rest.
 */
#include "wrapper/output.h"

#include "platform/shift_jis.h"

namespace zukira::wrapper {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string OutputConverter::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string out;
  std::size_t start = 0;
  for (std::size_t lf = pending_.find('\n'); lf != std::string::npos;
       lf = pending_.find('\n', start)) {
    // "AB" with CR LF comes out as "AB" with LF alone.
    std::size_t end = lf > start && pending_[lf - 1] == '\r' ? lf - 1 : lf;
    out += Convert(std::string_view(pending_).substr(start, end - start));
    out += '\n';
    start = lf + 1;
  }
  pending_.erase(0, start);
  return out;
}

std::string OutputConverter::Finish() {
  std::string out = Convert(pending_);
  pending_.clear();
  return out;
}

std::string OutputConverter::Convert(std::string_view line) const {
  if (charset_.is_shift_jis()) return std::string(line);
  if (auto whole = platform::Cp932ToUtf8(line)) return *whole;
  std::string out;
  while (!line.empty()) {
    std::size_t n = platform::IsLeadByte(line[0]) && line.size() >= 2 ? 2 : 1;
    if (auto converted = platform::Cp932ToUtf8(line.substr(0, n));
        converted && !(n == 1 && platform::IsLeadByte(line[0]))) {
      out += *converted;
    } else {
      // One mark per byte: a bad pair gives two.
      for (std::size_t i = 0; i < n; ++i) out += kReplacement;
    }
    line.remove_prefix(n);
  }
  return out;
}

}  // namespace zukira::wrapper
