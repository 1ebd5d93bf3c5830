// The CP932 converter of the Windows host: code page 932 through
// MultiByteToWideChar and WideCharToMultiByte. The POSIX converter (iconv) is
// the reference: where Windows' table accepts more, the text is refused as
// iconv refuses it, so both hosts read and write the same bytes.
#include <windows.h>

#include <string>

#include "platform/charset.h"
#include "platform/wide-win32.h"

namespace zukira::platform {
namespace {

constexpr UINT kCp932 = 932;

// Byte 0x80 is a character in Windows' table (U+0080), and none in iconv's.
bool HoldsByte80(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto byte = static_cast<unsigned char>(cp932[i]);
    if (byte == 0x80) return true;
    bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    if (lead) ++i;
  }
  return false;
}

std::optional<std::wstring> ToWide(UINT code_page, std::string_view in) {
  return win::WideFrom(code_page, in, true);
}

std::optional<std::string> FromWide(UINT code_page, const std::wstring& in) {
  return win::NarrowTo(code_page, in, true);
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  auto wide = ToWide(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  auto cp932 = FromWide(kCp932, *wide);
  // A character that comes back other than it went (a best fit, or U+0080)
  // has no form in CP932.
  if (!cp932 || HoldsByte80(*cp932) || ToWide(kCp932, *cp932) != wide) {
    return std::nullopt;
  }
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
