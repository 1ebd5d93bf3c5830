/*
 * Rewrites text one character at a time so that control characters become visible. CP932 goes
 * through the charset's RenderCharacter; valid UTF-8 is copied unless it is a control.
 */
#include "wrapper/text/visible.h"

#include "platform/shift_jis.h"
#include "platform/utf8.h"

namespace zukira::wrapper {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string VisibleCp932(std::string_view cp932,
                         const platform::HostCharset& charset) {
  std::string out;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t length = platform::CharacterLength(cp932, i);
    out += charset.RenderCharacter(cp932.substr(i, length));
    i += length;
  }
  return out;
}

std::string VisibleHostText(std::string_view host,
                            const platform::HostCharset& charset) {
  if (charset.is_shift_jis()) return VisibleCp932(host, charset);
  std::string out;
  for (std::size_t i = 0; i < host.size();) {
    const auto [length, code] =
        platform::utf8::Decode(host.substr(i), platform::utf8::Strictness::kStrict);
    if (length == 0) {
      // Only one byte is skipped, so that decoding starts again at the next: 0xFF before "a" costs
      // one U+FFFD and keeps the "a".
      out += kReplacement;
      ++i;
      continue;
    }
    if (code < 0x20 || code == 0x7F) {
      out += charset.RenderCharacter(host.substr(i, 1));
    } else if (code >= 0x80 && code < 0xA0) {
      // The C1 controls take two bytes in UTF-8 but give a single U+FFFD.
      out += kReplacement;
    } else {
      out += host.substr(i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace zukira::wrapper
