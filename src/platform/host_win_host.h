// The pieces of the Windows host that decide something without touching the
// console or the disk: the command tail, the DOS outcome of a Win32 error,
// the names Windows keeps for its devices, the quoting of one argument, and
// the conversions between UTF-16 and the UTF-8 that the host side of the
// program speaks (platform/charset.h, HostCharset::Utf8).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace zukira::platform::win {

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD, so nothing is refused.
std::string Utf8FromWide(std::wstring_view wide);
// UTF-8 as UTF-16; nothing when the bytes are not valid UTF-8 (a path whose
// bytes were kept because they are not CP932 names no Windows file).
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);
// The same for text to show: a byte that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8Shown(std::string_view utf8);

// The program's arguments in a Windows command line (GetCommandLineW), read
// by the rules of CommandLineToArgvW, the program's name left out, joined by
// one blank, as UTF-8: `zukira MEMO.TXT /BAT` and `zukira "MEMO.TXT /BAT"`
// give the same tail.
std::string ArgumentsOf(std::wstring_view command_line);

// One argument quoted so that CommandLineToArgvW reads it back unchanged:
// in double quotes, the backslashes before a quote (and before the closing
// quote) doubled, the quote escaped.
std::wstring QuoteArgument(std::wstring_view argument);

// What opening an existing file for reading means in DOS, for the error
// that CreateFileW or ReadFile left (GetLastError).
DosError DosErrorOfOpen(std::uint32_t win32_error);

// A name that Windows takes as a device wherever it stands in a path: CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$ and CONOUT$, in any case, also with
// an extension or trailing blanks and periods ("nul.txt", "CON ").
bool IsDeviceName(std::string_view name);

}  // namespace zukira::platform::win
