// The CP932 converter of the POSIX host: the system's iconv, and the charset
// of the locale from nl_langinfo(CODESET).
#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>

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

// ASCII is the same bytes in CP932 and in UTF-8: such a text needs no
// descriptor, and a run whose texts are all ASCII loads no converter.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Converter& ToCp932() {
  static Converter c("CP932", "UTF-8");
  return c;
}

Converter& FromCp932() {
  static Converter c("UTF-8", "CP932");
  return c;
}

}  // namespace

// glibc's iconv drops the tag characters U+E0000 to U+E007F without a
// trace, where a text without them is meant: they have no CP932 form, and
// a text that holds one is not converted, so that nothing is lost. In
// UTF-8 they are F3 A0 80 80 to F3 A0 81 BF.
bool HoldsTagCharacter(std::string_view utf8) {
  for (std::size_t at = utf8.find("\xF3\xA0"); at != std::string_view::npos;
       at = utf8.find("\xF3\xA0", at + 1)) {
    if (at + 2 < utf8.size() && (utf8[at + 2] == '\x80' || utf8[at + 2] == '\x81')) return true;
  }
  return false;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (HoldsTagCharacter(utf8)) return std::nullopt;
  return ToCp932().Convert(utf8);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return FromCp932().Convert(cp932);
}

HostCharset HostCharset::FromLocale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && IsShiftJisName(codeset) ? ShiftJis() : Utf8();
}

bool EnvironmentIsShiftJis() {
  static const bool shift_jis = [] {
    std::setlocale(LC_CTYPE, "");
    return HostCharset::FromLocale().is_shift_jis();
  }();
  return shift_jis;
}

}  // namespace zukira::platform
