#include "wrapper/text/output.h"

#include "platform/shift_jis.h"

namespace zukira::wrapper {
std::string OutputConverter::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string out;
  std::size_t start = 0;
  for (std::size_t lf = pending_.find('\n'); lf != std::string::npos;
       lf = pending_.find('\n', start)) {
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
  // A line of text alone takes the fast way; one with a control byte, or
  // with a byte that is not CP932, is put character by character as the
  // screen puts it: a control picture for each control byte but TAB, CR
  // and LF, one U+FFFD for each byte that is not CP932.
  auto kept = [](char c) { return c == '\t' || c == '\r' || c == '\n'; };
  bool controls = false;
  for (char c : line) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && !kept(c)) || b == 0x7F) controls = true;
  }
  if (!controls) {
    if (auto whole = platform::Cp932ToUtf8(line)) return *whole;
  }
  std::string out;
  while (!line.empty()) {
    std::size_t n = platform::IsLeadByte(line[0]) && line.size() >= 2 ? 2 : 1;
    if (n == 1 && kept(line[0])) {
      out += line[0];
    } else if (n == 2 && static_cast<unsigned char>(line[1]) < 0x40) {
      // A lead byte before a control byte: the control byte is no second
      // byte of a character, and is shown on its own.
      out += charset_.RenderCharacter(line.substr(0, 1));
      n = 1;
    } else {
      out += charset_.RenderCharacter(line.substr(0, n));
    }
    line.remove_prefix(n);
  }
  return out;
}

}  // namespace zukira::wrapper
