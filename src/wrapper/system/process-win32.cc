/*
 * Wraps the Win32 calls for files, paths, environment and child processes, so that callers deal in
 * UTF-8 and wide text is made only around a call. Path questions go through Attributes or
 * FullPath, and failures come back as an empty optional, false or a fallback text. FindFirstWord
 * settles what a command's first word means and leaves the search to FindCommand.
 * ProgramEnvironment builds a block that a ChildStart can carry into RunChild, which starts the
 * child, feeds its output to a sink if there is one, and waits for its end.
 */
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"
#include "platform/wide-win32.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/visible.h"
#include "wrapper/launch/cmd_rules.h"
#include "wrapper/system/process-win32.h"

namespace zukira::wrapper {
namespace {

using platform::win::Utf8FromWide;

std::wstring Wide(std::string_view utf8) { return platform::win::WideFromUtf8Shown(utf8); }

// In UTF-16 units: room for the longest path that Windows takes, 32767, and its NUL. The callers
// take a result of this size or more as a failure, not as a cut path.
constexpr DWORD kLongPath = 32768;

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

}  // namespace

bool IsDirectory(const std::string& path) {
  DWORD a = Attributes(path);
  // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so
  // a missing path would otherwise pass for a directory.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A path whose attributes cannot be read counts as absent, whatever the reason.
bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

namespace {

// A copy of a handle that a child inherits; the handle itself when it
// cannot be copied (a console of an old Windows).
HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                      DUPLICATE_SAME_ACCESS)) {
    return copy;
  }
  return nullptr;
}

}  // namespace

// The error is set only when nothing is returned; an empty file gives an empty string and leaves
// it untouched.
std::optional<std::string> ReadWhole(const std::string& path, unsigned long& error) {
  // Sharing for reading alone makes the open fail while another process has the file open for
  // writing, so the bytes are not read in the middle of a change.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  while (true) {
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      error = GetLastError();
      CloseHandle(file);
      return std::nullopt;
    }
    // A read that succeeds with no bytes is the end of the file.
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

std::optional<std::string> DriveA() { return HostDrives().roots[0]; }

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; args != nullptr && i < count; ++i) out.push_back(Utf8FromWide(args[i]));
  // CommandLineToArgvW puts the pointers and the strings in one block, so one LocalFree releases
  // them all, and only after the last string has been converted.
  if (args != nullptr) LocalFree(args);
  return out;
}

std::optional<std::string> ArgumentNotUtf16() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::optional<std::string> found;
  for (int i = 1; args != nullptr && i < count && !found; ++i) {
    // The strict conversion serves only as a test; the text returned comes from the lenient one,
    // so that it can be shown.
    if (!platform::win::NarrowTo(CP_UTF8, args[i], true)) found = Utf8FromWide(args[i]);
  }
  if (args != nullptr) LocalFree(args);
  return found;
}

std::wstring ProgramEnvironment() {
  std::wstring block;
  LPWCH entries = GetEnvironmentStringsW();
  // Two NULs are a valid block without entries.
  if (entries == nullptr) return std::wstring(2, L'\0');
  const std::string user_dir = FullPath(".");
  for (const wchar_t* entry = entries; *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring_view text(entry);
    std::string utf8 = Utf8FromWide(text);
    if (IsComspecEntry(utf8)) continue;
    // The search starts at 1 because Windows keeps a current folder for each drive in entries such
    // as "=C:=C:\work": the name there is "=C:", not an empty one.
    std::size_t equals = utf8.find('=', 1);
    std::string name = utf8.substr(0, equals);
    // Windows compares the names of variables without regard to case, so "Zukira" must match too.
    // Only the copy is changed; the entry keeps its spelling.
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (equals != std::string::npos && (name == "ZUKIRA" || name == "ZUKIRA_PRINTER")) {
      std::string value = utf8.substr(equals + 1);
      std::string full = value;
      if (name == "ZUKIRA") {
        full = ZukiraFromDirectory(value, user_dir);
      } else if (!value.empty() && !platform::WindowsDrives::IsFullPath(value)) {
        full = FullPath(value);
      }
      // Only a changed value is written anew. With the user in C:\w, "zukira_printer=out.txt"
      // becomes "zukira_printer=C:\w\out.txt". Any other entry is copied below from its original
      // UTF-16, so that a trip through UTF-8 cannot alter it.
      if (full != value) {
        block += Wide(utf8.substr(0, equals + 1) + full);
        block += L'\0';
        continue;
      }
    }
    block += text;
    block += L'\0';
  }
  FreeEnvironmentStringsW(entries);
  // Each entry brought its own NUL; without entries this one stands in, so that the block still
  // ends in two.
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

void OpenMissingStandardHandles() {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD kind : kinds) {
    HANDLE h = GetStdHandle(kind);
    // Both values must be tested: GetStdHandle gives null when the process has no such handle and
    // INVALID_HANDLE_VALUE when the call fails.
    if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    // The handle stays open on purpose, as it is now the process's standard one. It is not
    // inheritable itself; RunChild hands its child a copy that is.
    if (nul != INVALID_HANDLE_VALUE) SetStdHandle(kind, nul);
  }
}

std::string ModulePath() {
  std::wstring path(kLongPath, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), kLongPath);
  // A path that does not fit is cut and reported with the full buffer size; it becomes empty here
  // rather than a wrong path.
  path.resize(n < kLongPath ? n : 0);
  return Utf8FromWide(path);
}

std::string FullPath(const std::string& path) {
  std::wstring full(kLongPath, L'\0');
  DWORD n = GetFullPathNameW(Wide(path).c_str(), kLongPath, full.data(), nullptr);
  // On failure, or when the result would not fit, the path comes back as it was given, so a caller
  // cannot count on an absolute one.
  if (n == 0 || n >= kLongPath) return path;
  full.resize(n);
  return Utf8FromWide(full);
}

std::string SystemDirectory() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "C:\\Windows\\System32";
  return Utf8FromWide(std::wstring_view(dir, n));
}

bool IsFile(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Two paths are one file when volume serial number and file index agree, whatever the spelling. A
// path that cannot be opened equals nothing, not even itself.
bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2]{};
  const std::string* paths[] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, and asking for
    // attributes alone avoids clashes with programs that hold the file open.
    HANDLE h = CreateFileW(Wide(*paths[i]).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(h, &info[i]) != 0;
    CloseHandle(h);
    if (!ok) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool IsConsole(void* handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on console handles, so files, pipes and NUL give false.
  return GetConsoleMode(static_cast<HANDLE>(handle), &mode) != 0;
}


std::string ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  // The inserts are ignored because none are passed: a "%1" in the system's text stays as it is.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string out = n > 0 ? Utf8FromWide(std::wstring_view(text, n)) : std::string();
  if (text != nullptr) LocalFree(text);
  // System messages end in a period and a line break: "Access is denied.\r\n" becomes "Access is
  // denied", which fits inside a longer sentence.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' ||
                          out.back() == '.')) {
    out.pop_back();
  }
  if (out.empty()) out = Format("error %lu", error);
  return out;
}

std::string CurrentRoot() {
  // A lone separator resolves to the root of the current drive or share, so "C:\" is cut to "C:".
  std::string root = FullPath("\\");
  while (root.size() > 1 && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  return root;
}

std::vector<std::string> MatchingNames(std::string_view pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // These are bare names without the pattern's directory, and directories that match are among
    // them.
    names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

std::optional<std::string> FindCommand(const std::string& word) {
  if (word.empty()) return std::nullopt;
  std::vector<std::string> names =
      CandidateNames(word, PathExtensions(platform::HostSetting("PATHEXT")));
  if (HasDirectoryPart(word)) {
    for (const std::string& name : names) {
      if (IsFile(name)) return FullPath(name);
    }
    return std::nullopt;
  }
  // PATH alone, as a Unix shell looks: the current directory is not
  // searched unless PATH names it.
  std::string path = platform::HostSetting("PATH").value_or("");
  std::size_t start = 0;
  // With <= an empty PATH or one that ends in ";" gives one more, empty, entry, which is skipped
  // below; start then passes the size and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    // Quotes around an entry are PATH syntax, not part of the folder's name.
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') {
      dir = dir.substr(1, dir.size() - 2);
    }
    if (dir.empty()) continue;
    std::wstring wide_dir = Wide(dir);
    // All names are tried in one folder before the next, so an earlier folder wins over an earlier
    // extension.
    for (const std::string& name : names) {
      std::wstring found(kLongPath, L'\0');
      DWORD n = SearchPathW(wide_dir.c_str(), Wide(name).c_str(), nullptr, kLongPath,
                            found.data(), nullptr);
      if (n == 0 || n >= kLongPath) continue;
      found.resize(n);
      std::string hit = Utf8FromWide(found);
      // SearchPathW can also find a directory of that name, which cannot be run.
      if (IsFile(hit)) return hit;
    }
  }
  return std::nullopt;
}

bool NamesCmdItself(const std::string& word) {
  return IsComspecVariable(word) ||
         platform::win::ClassifyInterpreter(word) == platform::win::InterpreterName::kCmd;
}

std::optional<std::string> FindFirstWord(const std::string& word) {
  if (!NamesCmdItself(word)) return FindCommand(word);
  std::optional<std::string> path =
      IsComspecVariable(word) ? platform::HostSetting("COMSPEC") : std::optional<std::string>(word);
  if (!path) return std::nullopt;
  // "cmd.exe. " is cut to "cmd.exe". A word of periods and blanks alone becomes empty, for which
  // FindCommand finds nothing.
  std::size_t end = path->find_last_not_of(". ");
  path->erase(end == std::string::npos ? 0 : end + 1);
  return FindCommand(*path);
}

ChildEnd RunChild(const std::string& application, const std::string& command_line,
                  const ChildStart& start) {
  ChildEnd end;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // Without security attributes neither end is inheritable. The child gets only a copy of the
  // write end and never holds the read end.
  if (start.sink && !CreatePipe(&read_end, &write_end, nullptr, 0)) {
    end.error = GetLastError();
    return end;
  }
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (start.input_from_nul) {
    nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  }
  HANDLE output = start.output != nullptr ? static_cast<HANDLE>(start.output)
                                          : GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = Inheritable(nul != INVALID_HANDLE_VALUE ? nul : GetStdHandle(STD_INPUT_HANDLE));
  HANDLE out = Inheritable(write_end != nullptr ? write_end : output);
  HANDLE err = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
  // The wrapper's own write end must go, and the copy after the start as well: while one stays
  // open, the read loop below would never see the end of the pipe.
  if (write_end != nullptr) CloseHandle(write_end);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);

  STARTUPINFOW info{};
  info.cb = sizeof info;
  info.dwFlags = STARTF_USESTDHANDLES;
  info.hStdInput = in;
  info.hStdOutput = out;
  info.hStdError = err;
  PROCESS_INFORMATION process{};
  std::wstring wide_application = Wide(application);
  // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
  // changed.
  std::wstring line = Wide(command_line);
  std::wstring directory = Wide(start.directory);
  std::wstring environment = start.environment.value_or(std::wstring());
  // The flag tells Windows that the block is UTF-16; without it the block would be read as ANSI
  // text.
  DWORD flags = start.environment ? CREATE_UNICODE_ENVIRONMENT : 0;
  if (start.resume_unless_break != nullptr) flags |= CREATE_SUSPENDED;
  // What the wrapper has buffered must go out before the child writes to the same output, or the
  // two would appear in the wrong order.
  std::fflush(stdout);
  std::fflush(stderr);
  BOOL created = CreateProcessW(wide_application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                flags, start.environment ? environment.data() : nullptr,
                                start.directory.empty() ? nullptr : directory.c_str(), &info,
                                &process);
  // Taken at once, since the CloseHandle calls that follow could replace the last error.
  DWORD error = created ? 0 : GetLastError();
  for (HANDLE h : {in, out, err}) {
    if (h != nullptr) CloseHandle(h);
  }
  if (!created) {
    if (read_end != nullptr) CloseHandle(read_end);
    end.error = error;
    return end;
  }
  if (start.resume_unless_break != nullptr && !start.resume_unless_break(process.hThread)) {
    // The child is still suspended and has run nothing. The wait makes sure that it is gone before
    // the caller hears of the stop.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (read_end != nullptr) CloseHandle(read_end);
    end.stopped = true;
    return end;
  }
  CloseHandle(process.hThread);
  if (read_end != nullptr) {
    char buffer[16384];
    DWORD got = 0;
    // The pipe is drained before the wait: a child that fills it would block, and waiting first
    // would hang both. ReadFile fails once the last write end is closed, which includes copies
    // that the child's own children inherited.
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      start.sink(std::string_view(buffer, got));
    }
    CloseHandle(read_end);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  end.started = true;
  end.exit_code = code;
  return end;
}

}  // namespace zukira::wrapper
