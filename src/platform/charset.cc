#include "platform/charset.h"

#include "platform/shift_jis.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <cerrno>

namespace zukira::platform {
namespace {

// One iconv descriptor per direction, opened on first use and kept for the
// life of the process: the screen converts every character it puts.
class Converter {
 public:
  Converter(const char* to, const char* from)
      : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // initial state
    std::string out(in.size() * 3 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t done = 0;
    while (true) {
      char* dst = out.data() + done;
      std::size_t dst_left = out.size() - done;
      std::size_t r = iconv(cd_, src_left ? &src : nullptr,
                            src_left ? &src_left : nullptr, &dst, &dst_left);
      done = out.size() - dst_left;
      if (r != static_cast<std::size_t>(-1)) {
        if (src_left == 0) break;
        continue;
      }
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      return std::nullopt;  // EILSEQ or EINVAL: not valid, or not mappable
    }
    out.resize(done);
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& ToCp932() {
  static Converter c("CP932", "UTF-8");
  return c;
}

Converter& FromCp932() {
  static Converter c("UTF-8", "CP932");
  return c;
}

// U+2400 + byte (U+2421 for DEL): the control pictures, three bytes in UTF-8.
std::string ControlPicture(unsigned char b) {
  unsigned code = b == 0x7F ? 0x2421 : 0x2400 + b;
  std::string s;
  s += static_cast<char>(0xE0 | (code >> 12));
  s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (code & 0x3F));
  return s;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return ToCp932().Convert(utf8);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return FromCp932().Convert(cp932);
}

HostCharset HostCharset::FromLocale() {
  const char* codeset = nl_langinfo(CODESET);
  return HostCharset(codeset != nullptr && IsShiftJisName(codeset));
}

bool HostCharset::IsShiftJisName(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (std::string_view name : {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J",
                                "MSKANJI", "CSSHIFTJIS", "MS932", "IBM943",
                                "PCK"}) {
    if (folded == name) return true;
  }
  return false;
}

std::string HostCharset::ToCp932(std::string_view host) const {
  if (shift_jis_) return std::string(host);
  if (auto converted = Utf8ToCp932(host)) return *converted;
  return std::string(host);
}

std::string HostCharset::FromCp932(std::string_view cp932) const {
  if (shift_jis_) return std::string(cp932);
  if (auto converted = Cp932ToUtf8(cp932)) return *converted;
  return std::string(cp932);
}

std::string HostCharset::RenderCharacter(std::string_view character) const {
  if (character.empty()) return {};
  auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && (first < 0x20 || first == 0x7F)) {
    // A Shift-JIS terminal has no control pictures: a half-width middle dot
    // stands in, one column like the byte it shows.
    return shift_jis_ ? std::string("\xA5") : ControlPicture(first);
  }
  auto converted = Cp932ToUtf8(character);
  if (converted && !(character.size() == 1 && IsLeadByte(first))) {
    return shift_jis_ ? std::string(character) : *converted;
  }
  // Not CP932: one replacement character per column.
  std::string out;
  for (std::size_t i = 0; i < character.size(); ++i) {
    out += shift_jis_ ? "?" : "\xEF\xBF\xBD";
  }
  return out;
}

}  // namespace zukira::platform
