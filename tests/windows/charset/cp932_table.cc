// cp932_table: the CP932 tables of this Windows, in both directions, as
// Windows' code page 932 has them (MultiByteToWideChar, WideCharToMultiByte
// without best fits) and as the program's converter gives them
// (platform/charset.h). One line for each conversion that succeeds:
//   api U 00A5 5C           a code point and its CP932 bytes
//   ours B 815C E28095      CP932 bytes (one or two) and their UTF-8
// cp932_parity.py compares them with glibc's iconv.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/charset.h"
#include "platform/utf8.h"

namespace {

std::string Hex(std::string_view bytes) {
  std::string out;
  char digits[3];
  for (char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    out += digits;
  }
  return out;
}

std::string Utf8Of(unsigned code) {
  std::string out;
  zukira::platform::AppendUtf8(out, code);
  return out;
}

std::wstring Utf16Of(unsigned code) {
  if (code < 0x10000) return std::wstring(1, static_cast<wchar_t>(code));
  code -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (code >> 10)), static_cast<wchar_t>(0xDC00 + (code & 0x3FF))};
}

std::optional<std::string> ApiToCp932(unsigned code) {
  std::wstring wide = Utf16Of(code);
  char bytes[8];
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                              bytes, sizeof bytes, nullptr, &used_default);
  if (n <= 0 || used_default) return std::nullopt;
  return std::string(bytes, static_cast<std::size_t>(n));
}

std::optional<std::string> ApiToUtf8(const std::string& cp932) {
  wchar_t wide[4];
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(),
                              static_cast<int>(cp932.size()), wide, 4);
  if (n <= 0) return std::nullopt;
  char utf8[16];
  int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
  if (m <= 0) return std::nullopt;
  return std::string(utf8, static_cast<std::size_t>(m));
}

}  // namespace

int main() {
  std::string out;
  auto line = [&](const char* who, const char* way, std::string_view from, std::string_view to) {
    out += who;
    out += ' ';
    out += way;
    out += ' ';
    out += from;
    out += ' ';
    out += Hex(to);
    out += '\n';
  };
  char code_hex[16];
  for (unsigned code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code < 0xE000) continue;
    std::snprintf(code_hex, sizeof code_hex, "%04X", code);
    if (auto api = ApiToCp932(code)) line("api", "U", code_hex, *api);
    if (auto ours = zukira::platform::Utf8ToCp932(Utf8Of(code))) line("ours", "U", code_hex, *ours);
  }
  for (unsigned first = 0; first <= 0xFF; ++first) {
    for (int second = -1; second <= 0xFF; ++second) {
      // One byte, or two after a byte of the upper half.
      if (second >= 0 && first < 0x80) break;
      std::string cp932(1, static_cast<char>(first));
      if (second >= 0) cp932 += static_cast<char>(second);
      std::string from = Hex(cp932);
      if (auto api = ApiToUtf8(cp932)) line("api", "B", from, *api);
      if (auto ours = zukira::platform::Cp932ToUtf8(cp932)) line("ours", "B", from, *ours);
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
