/*
 * Plain text functions that keep no state, call nothing in Windows and return their strings as
 * copies. SplitCommand yields the word that IsCmdBuiltIn, HasDirectoryPart and CandidateNames can
 * judge, and RouteFor tells from a found path's extension how it is started. The two routes need
 * different quoting: QuoteArgument escapes, while InterpreterArguments does not, so a name must
 * pass CheckNameForCmd before it goes there. Keywords, extensions and variable names are compared
 * through EqualNoCase.
 */
#include "wrapper/cmd_rules.h"

#include "platform/argv_quote.h"
#include "wrapper/launch_line.h"

namespace zukira::wrapper {
namespace {

// Only ASCII letters change, whatever the locale, so the bytes of a UTF-8 character are never
// altered.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The extension of the last name of a path, with its period; empty when
// there is none.
std::string_view ExtensionOf(std::string_view path) {
  // The colon counts as a separator too, so "C:view.exe" gives ".exe", and the period of a
  // directory, as in "a.d\view", is not taken for an extension.
  std::size_t start = path.find_last_of("\\/:");
  std::string_view name = start == std::string_view::npos ? path : path.substr(start + 1);
  std::size_t dot = name.rfind('.');
  // A name whose only period comes first, such as ".exe", has no extension.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

}  // namespace

std::string QuoteArgument(std::string_view argument) {
  return platform::QuoteForArgv(argument);
}

CmdNameFault CheckNameForCmd(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Where char is signed, bytes from 0x80 up are negative and would pass for controls in the
    // test against 0x20.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"') return CmdNameFault::kQuote;
    if (c == '%') return CmdNameFault::kPercent;
    // Tested before the control range, which holds CR and LF as well and would report them as
    // kControl.
    if (c == '\r' || c == '\n') return CmdNameFault::kLineEnd;
    if (byte < 0x20 || byte == 0x7F) return CmdNameFault::kControl;
    // U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < name.size()) {
      // A byte from 80 to 9F is a control only after C2: C3 80 is a letter and passes.
      auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return CmdNameFault::kControl;
    }
  }
  return CmdNameFault::kNone;
}

bool IsCmdBuiltIn(std::string_view word) {
  static constexpr std::string_view kBuiltIns[] = {
      "ASSOC", "BREAK", "CALL",   "CD",     "CHDIR",    "CLS",   "COLOR", "COPY",  "DATE",
      "DEL",   "DIR",   "DPATH",  "ECHO",   "ENDLOCAL", "ERASE", "EXIT",  "FOR",   "FTYPE",
      "GOTO",  "IF",    "KEYS",   "MD",     "MKDIR",    "MKLINK", "MOVE", "PATH",  "PAUSE",
      "POPD",  "PROMPT", "PUSHD", "RD",     "REM",      "REN",   "RENAME", "RMDIR", "SET",
      "SETLOCAL", "SHIFT", "START", "TIME", "TITLE",    "TYPE",  "VER",   "VERIFY", "VOL"};
  for (std::string_view name : kBuiltIns) {
    if (EqualNoCase(word, name)) return true;
  }
  return false;
}

std::string CommandForCmd(std::string_view command) {
  CommandWords words = SplitCommand(command);
  if (!EqualNoCase(words.first, "START")) return std::string(command);
  // The rest is an exact suffix of the command, so cutting its length leaves everything up to the
  // first word: "start /wait" becomes "start", then start "" /wait.
  std::string with_title(command.substr(0, command.size() - words.rest.size()));
  with_title += " \"\"";
  with_title += words.rest;
  return with_title;
}

CommandWords SplitCommand(std::string_view command) {
  std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  CommandWords words;
  std::size_t end;
  if (command[start] == '"') {
    std::size_t close = command.find('"', start + 1);
    // The end lies past the closing quote, so "a b" /x gives the word a b and the rest " /x".
    // Without a closing quote the word runs to the end and the rest is empty.
    end = close == std::string_view::npos ? command.size() : close + 1;
    words.first = std::string(
        command.substr(start + 1, (close == std::string_view::npos ? command.size() : close) -
                                      start - 1));
  } else {
    end = command.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = command.size();
    words.first = std::string(command.substr(start, end - start));
  }
  words.rest = std::string(command.substr(end));
  return words;
}

bool HasDirectoryPart(std::string_view word) {
  return HasDrive(word) || word.find_first_of("\\/") != std::string_view::npos;
}

std::vector<std::string> PathExtensions(const std::optional<std::string>& pathext) {
  std::string_view list = pathext && !pathext->empty() ? std::string_view(*pathext)
                                                       : std::string_view(".COM;.EXE;.BAT;.CMD");
  std::vector<std::string> extensions;
  while (!list.empty()) {
    std::size_t end = list.find(';');
    std::string_view entry = list.substr(0, end);
    // The list ".EXE;;.BAT" gives .EXE and .BAT.
    if (!entry.empty()) extensions.emplace_back(entry);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return extensions;
}

std::vector<std::string> CandidateNames(std::string_view word,
                                        const std::vector<std::string>& extensions) {
  std::string_view extension = ExtensionOf(word);
  for (const std::string& known : extensions) {
    // With .EXE in the list, "view.exe" is tried only as itself, but "view.txt" becomes
    // "view.txt.EXE".
    if (!extension.empty() && EqualNoCase(extension, known)) return {std::string(word)};
  }
  std::vector<std::string> names;
  for (const std::string& known : extensions) names.push_back(std::string(word) + known);
  return names;
}

Route RouteFor(std::string_view path) {
  std::string_view extension = ExtensionOf(path);
  if (EqualNoCase(extension, ".exe") || EqualNoCase(extension, ".com")) return Route::kProgram;
  if (EqualNoCase(extension, ".bat") || EqualNoCase(extension, ".cmd")) {
    return Route::kInterpreter;
  }
  return Route::kNone;
}

std::string InterpreterArguments(std::string_view command, std::string_view name) {
  // With /s, cmd.exe takes away the first and the last quote of what follows
  // /c and reads the rest as it stands: COMMAND "NAME".
  std::string line = "/d /v:off /s /c \"";
  line += command;
  line += " \"";
  line += name;
  // The first quote closes the name, the second closes the whole text after /c.
  line += "\"\"";
  return line;
}

std::optional<std::string> WindowsBaseName(std::string_view path) {
  if (HasDrive(path)) path.remove_prefix(2);
  return BaseName(path, "\\/");
}

bool IsComspecEntry(std::string_view entry) {
  // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name itself
  // begins with "=".
  std::size_t equals = entry.find('=', 1);
  return equals != std::string_view::npos && EqualNoCase(entry.substr(0, equals), "COMSPEC");
}

std::string ZukiraFromDirectory(std::string_view value, std::string_view user_dir) {
  std::string_view rest = value;
  if (HasDrive(value)) {
    if (Upper(value[0]) != 'C') return std::string(value);
    rest.remove_prefix(2);
  }
  if (value.empty() || (!rest.empty() && IsSeparator(rest.front()))) {
    return std::string(value);
  }
  std::string full(user_dir);
  // With the user in "D:\work", "C:cfg" gives "D:\work\cfg"; "C:" alone gives "D:\work", with no
  // separator added.
  if (!rest.empty() && !full.empty() && !IsSeparator(full.back())) full += '\\';
  full += rest;
  return full;
}

std::string WindowsNameForCommand(std::string_view name) {
  std::string argument;
  if (name.starts_with('-')) {
    argument.push_back('.');
    argument.push_back('\\');
  } else if (name.starts_with('/') && !(name.size() >= 2 && IsSeparator(name[1]))) {
    argument.push_back('\\');
    name.remove_prefix(1);
  }
  argument += name;
  return argument;
}

}  // namespace zukira::wrapper
