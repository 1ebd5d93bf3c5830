// The CP932 converter of the Windows host: code page 932 through
// MultiByteToWideChar and WideCharToMultiByte. The POSIX converter (glibc's
// iconv) is the reference, so that both hosts read and write the same bytes:
// where Windows' table accepts more, the text is refused as iconv refuses
// it, and where glibc's takes a character that Windows' has only as a best
// fit, glibc's bytes are given. (tests/windows/charset compares the two
// tables whole, code point by code point.)
#include <windows.h>

#include <string>

#include "platform/charset.h"
#include "platform/shift_jis.h"
#include "platform/wide-win32.h"

namespace zukira::platform {
namespace {

constexpr UINT kCp932 = 932;

// Byte 0x80 is a character in Windows' table (U+0080), and none in iconv's.
bool HoldsByte80(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto byte = static_cast<unsigned char>(cp932[i]);
    if (byte == 0x80) return true;
    if (IsLeadByte(byte)) ++i;
  }
  return false;
}

std::optional<std::wstring> ToWide(UINT code_page, std::string_view in) {
  return win::WideFrom(code_page, in, true);
}

std::optional<std::string> FromWide(UINT code_page, std::wstring_view in) {
  return win::NarrowTo(code_page, in, true);
}

// The characters that glibc's CP932 converts one way only, to the bytes of
// another character, and that Windows' table has only as a best fit: the
// yen sign and the overline of JIS X 0201 as "\\" and "~", and JIS X 0208's
// forms of the cent, pound and not signs, the dash, the double vertical
// line, the minus and the wave dash. Read back, the bytes are the
// characters that CP932 gives them on both hosts.
struct GlibcForm {
  wchar_t character;
  std::string_view cp932;
};
constexpr GlibcForm kGlibcForms[] = {
    {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00A5, "\x5C"},
    {0x00AC, "\x81\xCA"}, {0x2014, "\x81\x5C"}, {0x2016, "\x81\x61"},
    {0x203E, "\x7E"},      {0x2212, "\x81\x7C"}, {0x301C, "\x81\x60"},
};

const GlibcForm* GlibcFormOf(wchar_t character) {
  for (const GlibcForm& form : kGlibcForms) {
    if (form.character == character) return &form;
  }
  return nullptr;
}

// Characters of Windows' own table: each must come back as it went, so a
// best fit, or U+0080, has no form in CP932.
bool AppendExact(std::wstring_view wide, std::string& cp932) {
  if (wide.empty()) return true;
  auto bytes = FromWide(kCp932, wide);
  if (!bytes || HoldsByte80(*bytes) || ToWide(kCp932, *bytes) != wide) return false;
  cp932 += *bytes;
  return true;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  auto wide = ToWide(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  std::wstring_view rest(*wide);
  std::string cp932;
  std::size_t start = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const GlibcForm* form = GlibcFormOf(rest[i]);
    if (form == nullptr) continue;
    if (!AppendExact(rest.substr(start, i - start), cp932)) return std::nullopt;
    cp932 += form->cp932;
    start = i + 1;
  }
  if (!AppendExact(rest.substr(start), cp932)) return std::nullopt;
  return cp932;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  if (HoldsByte80(cp932)) return std::nullopt;
  auto wide = ToWide(kCp932, cp932);
  if (!wide) return std::nullopt;
  return FromWide(CP_UTF8, *wide);
}

// The console's charset is UTF-16 (WriteConsoleW), and host texts are UTF-8;
// Shift-JIS is the charset only where the user asks for it, as on POSIX.
HostCharset HostCharset::FromLocale() { return Utf8(); }

bool EnvironmentIsShiftJis() {
  static const bool shift_jis = [] {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      wchar_t value[256];
      std::wstring wide_name(name, name + std::char_traits<char>::length(name));
      DWORD n = GetEnvironmentVariableW(wide_name.c_str(), value, 256);
      if (n == 0 || n >= 256) continue;
      std::string narrow(value, value + n);
      return HostCharset::IsShiftJisName(HostCharset::CodesetOfLocale(narrow));
    }
    return false;
  }();
  return shift_jis;
}

}  // namespace zukira::platform
