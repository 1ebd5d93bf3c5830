/*
 * Converts in two calls to Win32: the first measures the result and finds any failure, the second
 * fills a string of exactly that size.
 */
#include "platform/wide-win32.h"

#include <windows.h>

namespace zukira::platform::win {

std::optional<std::wstring> WideFrom(unsigned code_page, std::string_view bytes,
                                     bool strict) {
  // Win32 answers a length of zero with 0, which is also its sign of failure, so empty text is
  // answered before the call.
  if (bytes.empty()) return std::wstring();
  DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  int n = MultiByteToWideChar(code_page, flags, bytes.data(),
                              static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                      out.data(), n);
  return out;
}

std::optional<std::string> NarrowTo(unsigned code_page, std::wstring_view wide,
                                    bool strict) {
  if (wide.empty()) return std::string();
  // UTF-8 has a form for every character but a lone surrogate; other code
  // pages tell a character without one by the default they put in.
  bool utf8 = code_page == CP_UTF8;
  DWORD flags = !strict ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  // For UTF-8 the pointer must be null, or the call itself fails; there the flag reports a lone
  // surrogate by a result of 0 instead.
  BOOL* used = strict && !utf8 ? &used_default : nullptr;
  int n = WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()),
                              nullptr, 0, nullptr, used);
  if (n <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  // The first call has already settled whether a default was used, so this one does not ask again.
  WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()),
                      out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace zukira::platform::win
