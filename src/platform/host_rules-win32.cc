/*
 * Makes the Windows host's decisions on strings and error codes, keeping no state between calls.
 * Text crosses between UTF-16 and UTF-8 through thin wrappers that differ in whether bad input is
 * refused or replaced. The two name tests trim a name first, then fold its ASCII letters to
 * capitals and compare it with fixed names.
 */
#include "platform/host_rules-win32.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/argv_quote.h"
#include "platform/wide-win32.h"

namespace zukira::platform::win {

std::string Utf8FromWide(std::wstring_view wide) {
  return NarrowTo(CP_UTF8, wide, false).value_or(std::string());
}

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
  return WideFrom(CP_UTF8, utf8, true);
}

std::wstring WideFromUtf8Shown(std::string_view utf8) {
  return WideFrom(CP_UTF8, utf8, false).value_or(std::wstring());
}

std::string ArgumentsOf(std::wstring_view command_line) {
  // An empty line would make CommandLineToArgvW name the program itself.
  std::wstring line(command_line);
  if (line.find_first_not_of(L" \t") == std::wstring::npos) return {};
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  if (argv == nullptr) return {};
  std::wstring joined;
  for (int i = 1; i < count; ++i) {
    if (i > 1) joined += L' ';
    joined += argv[i];
  }
  // CommandLineToArgvW returns the pointers and the strings in one block, so this single call
  // frees both and has to follow the last use of argv[i].
  LocalFree(argv);
  return Utf8FromWide(joined);
}

std::wstring QuoteArgument(std::wstring_view argument) {
  return QuoteForArgv(argument);
}

DosError DosErrorOfOpen(std::uint32_t win32_error) {
  switch (win32_error) {
    case ERROR_FILE_NOT_FOUND: return DosError::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return DosError::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return DosError::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return DosError::kSharingViolation;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return DosError::kBadFileName;
    case ERROR_NOT_READY: return DosError::kNotReady;
    case ERROR_INVALID_DRIVE: return DosError::kInvalidDrive;
    // A code without a case above, such as ERROR_CRC, becomes a general I/O error.
    default: return DosError::kIoError;
  }
}

bool IsDeviceName(std::string_view name) {
  // The base name: up to the first period, trailing blanks left out.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  // Only a to z are folded, so the result does not depend on the locale and bytes above 0x7F stay
  // as they are.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (upper == device) return true;
  }
  // "com1.txt" is cut to "com1" and folded to "COM1", which matches. "COM10" fails on its length
  // and "COM0" on its digit.
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"))) {
    return upper[3] >= '1' && upper[3] <= '9';
  }
  return false;
}

InterpreterName ClassifyInterpreter(std::string_view path) {
  std::size_t separator = path.find_last_of("\\/:");
  std::string_view name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  // Blanks and quotes around the name make no other file of it.
  while (!name.empty() && (name.front() == ' ' || name.front() == '"')) {
    name.remove_prefix(1);
  }
  // In a path quoted as a whole, "C:\Tools\Run.bat", the opening quote went with the directories
  // and the closing one goes here, which leaves Run.bat and so kBatch.
  while (!name.empty() && (name.back() == ' ' || name.back() == '.' || name.back() == '"')) {
    name.remove_suffix(1);
  }
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  // The interpreter must match as a whole name but a batch file by its ending alone: MYCMD.EXE is
  // kOther, while CMD.CMD is kBatch.
  if (upper == "CMD" || upper == "CMD.EXE") return InterpreterName::kCmd;
  if (upper.ends_with(".BAT") || upper.ends_with(".CMD")) return InterpreterName::kBatch;
  return InterpreterName::kOther;
}

}  // namespace zukira::platform::win
