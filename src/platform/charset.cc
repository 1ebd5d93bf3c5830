#include "platform/charset.h"

#include "platform/shift_jis.h"

#include <cctype>

namespace zukira::platform {
namespace {

// U+2400 + byte (U+2421 for DEL): the control pictures, three bytes in UTF-8.
std::string ControlPicture(unsigned char b) {
  std::string s;
  AppendUtf8(s, b == 0x7F ? 0x2421 : 0x2400 + b);
  return s;
}

// A charset's name upper-cased, without its - and _.
std::string FoldedCharsetName(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return folded;
}

}  // namespace

bool HostCharset::IsShiftJisName(std::string_view codeset) {
  std::string folded = FoldedCharsetName(codeset);
  for (std::string_view name : {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J",
                                "MSKANJI", "CSSHIFTJIS", "MS932", "IBM943",
                                "PCK"}) {
    if (folded == name) return true;
  }
  return false;
}

bool HostCharset::IsUtf8Name(std::string_view codeset) {
  return FoldedCharsetName(codeset) == "UTF8";
}

std::string_view HostCharset::CodesetOfLocale(std::string_view locale) {
  std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

std::string HostCharset::ToCp932(std::string_view host) const {
  // The ASCII test comes first so that plain text never triggers the locale lookup behind
  // is_shift_jis.
  if (IsAscii(host) || is_shift_jis()) return std::string(host);
  if (auto converted = Utf8ToCp932(host)) return *converted;
  return std::string(host);
}

std::string HostCharset::FromCp932(std::string_view cp932) const {
  if (IsAscii(cp932) || is_shift_jis()) return std::string(cp932);
  if (auto converted = Cp932ToUtf8(cp932)) return *converted;
  return std::string(cp932);
}

std::string HostCharset::RenderCharacter(std::string_view character) const {
  if (character.empty()) return {};
  auto first = static_cast<unsigned char>(character[0]);
  // A printable ASCII character is itself on every terminal.
  if (character.size() == 1 && first >= 0x20 && first < 0x7F) {
    return std::string(character);
  }
  bool shift_jis = is_shift_jis();
  if (character.size() == 1 && (first < 0x20 || first == 0x7F)) {
    // A Shift-JIS terminal has no control pictures: a half-width middle dot
    // stands in, one column like the byte it shows.
    return shift_jis ? std::string("\xA5") : ControlPicture(first);
  }
  auto converted = Cp932ToUtf8(character);
  // A lead byte standing alone is refused even if the converter accepts it, since it is only half
  // a character. On a Shift-JIS terminal the conversion serves purely as a validity test, and the
  // original bytes are returned.
  if (converted && !(character.size() == 1 && IsLeadByte(first))) {
    return shift_jis ? std::string(character) : *converted;
  }
  // Not CP932: one replacement character per column.
  std::string out;
  for (std::size_t i = 0; i < character.size(); ++i) {
    out += shift_jis ? "?" : "\xEF\xBF\xBD";
  }
  return out;
}

std::string HostCharset::RenderText(std::string_view cp932,
                                    std::string_view line_end) const {
  std::string out;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    char b = cp932[i];
    if (b == '\r' || b == '\n') {
      out += line_end;
      // Skips the LF of a CR LF pair so it yields one line end; LF followed by CR yields two.
      if (b == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n') ++i;
    } else if (b == '\t') {
      out += b;
    } else if (IsLeadByte(b) && i + 1 < cp932.size() && IsTrailByte(cp932[i + 1])) {
      // Both bytes are consumed only as a valid pair; otherwise the lead byte is rendered alone
      // and the next byte gets its own turn.
      out += RenderCharacter(cp932.substr(i, 2));
      ++i;
    } else {
      out += RenderCharacter(cp932.substr(i, 1));
    }
  }
  return out;
}

}  // namespace zukira::platform
