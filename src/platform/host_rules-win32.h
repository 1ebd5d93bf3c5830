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

#include "platform/dos_error.h"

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

// What a COMSPEC path (CP932 bytes, as the program reads it) names, by its
// last name as Windows reads it: in any case, with or without ".exe", its
// trailing blanks and periods dropped (Windows drops them), after the last
// "\", "/" or ":". Every 0x5C counts as a separator here, also the second
// byte of a double-byte character: a name taken for cmd.exe too often goes
// to the built-in interpreter, which is never wrong; one missed would not.
enum class InterpreterName {
  kCmd,    // cmd.exe, which would read a file name in ECHO as its syntax
  kBatch,  // a .bat or .cmd file, which CreateProcessW runs through cmd.exe
  kOther,  // a host program, started with "/C" and the command
};
InterpreterName ClassifyInterpreter(std::string_view path);

}  // namespace zukira::platform::win
