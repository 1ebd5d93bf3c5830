// The CP932 converter of the POSIX host: the system's iconv, a table made from
// it for CP932 to UTF-8, and the charset of the locale from its name or from
// nl_langinfo(CODESET).
#include "platform/charset.h"
#include "platform/charset-posix.h"

#include "platform/shift_jis.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "platform/cp932_table.h"

namespace zukira::platform {
namespace {

// The iconv descriptor for UTF-8 to CP932, opened on first use and kept for
// the life of the process.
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

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (HoldsTagCharacter(utf8)) return std::nullopt;
  return ToCp932().Convert(utf8);
}

// By the table that the build made from iconv's own (cp932_table.h), which
// a test checks against iconv for every CP932 character: a screen converted
// on its way to a file loads no converter.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  std::string out;
  out.reserve(cp932.size() * 3 / 2 + 8);
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto b = static_cast<unsigned char>(cp932[i]);
    unsigned code = kCp932Single[b];
    if (IsLeadByte(b)) {
      if (i + 1 == cp932.size()) return std::nullopt;
      auto trail = static_cast<unsigned char>(cp932[++i]);
      if (trail < 0x40 || trail > 0xFC) return std::nullopt;
      code = kCp932Double[b <= 0x9F ? b - 0x81 : b - 0xE0 + 31][trail - 0x40];
    }
    if (code == 0xFFFF) return std::nullopt;
    AppendUtf8(out, static_cast<char16_t>(code));
  }
  return out;
}

HostCharset HostCharset::FromLocale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && IsShiftJisName(codeset) ? ShiftJis() : Utf8();
}

void TakeEnvironmentLocale() {
  static const bool taken = std::setlocale(LC_CTYPE, "") != nullptr;
  (void)taken;
}

bool EnvironmentIsShiftJis() {
  static const bool shift_jis = [] {
    // The C locale, and one whose name says UTF-8, are not Shift-JIS: that
    // much the name tells without loading the locale. (A name that the
    // system does not know leaves the C locale, which is not either.)
    std::string_view name;  // the locale's, as setlocale would take it
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        name = value;
        break;
      }
    }
    if (name.empty() || name == "C" || name == "POSIX" ||
        HostCharset::IsUtf8Name(HostCharset::CodesetOfLocale(name))) {
      return false;
    }
    TakeEnvironmentLocale();
    return HostCharset::FromLocale().is_shift_jis();
  }();
  return shift_jis;
}

}  // namespace zukira::platform
