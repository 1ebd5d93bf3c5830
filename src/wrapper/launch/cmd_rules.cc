/*
 * Turns a configured command and a file name into the text that Windows is to start, by string
 * work alone: nothing here starts a process, reads the environment or keeps state between calls.
 * SplitCommand gives the first word, HasDirectoryPart, PathExtensions and CandidateNames serve the
 * search for its file, and RouteFor tells a direct start from one through cmd.exe. CheckNameForCmd
 * has to accept a name before InterpreterArguments or CmdItselfArguments gets it, since both set
 * it between quotes without escaping anything.
 */
#include "wrapper/launch/cmd_rules.h"

#include <algorithm>

#include "platform/argv_quote.h"
#include "platform/utf8.h"
#include "wrapper/launch/launch_line.h"

namespace zukira::wrapper {
namespace {

// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass through
// unchanged.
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
  // The colon ends the directory part too, and a period in a directory does not count: "a.d\view"
  // has no extension, "x.tar.gz" has ".gz". A name whose only period comes first, such as ".bat",
  // has none either.
  std::size_t start = path.find_last_of("\\/:");
  std::string_view name = start == std::string_view::npos ? path : path.substr(start + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

}  // namespace

std::string QuoteArgument(std::string_view argument) {
  return platform::QuoteForArgv(argument);
}

CmdNameFault CheckNameForCmd(std::string_view name, bool delayed_expansion) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    auto byte = static_cast<unsigned char>(c);
    if (c == '"') return CmdNameFault::kQuote;
    if (c == '%') return CmdNameFault::kPercent;
    if (c == '!' && delayed_expansion) return CmdNameFault::kExclamation;
    // CR and LF are below 0x20 as well, so this test has to come before the one for controls, or
    // kLineEnd would never be returned.
    if (c == '\r' || c == '\n') return CmdNameFault::kLineEnd;
    if (byte < 0x20 || byte == 0x7F) return CmdNameFault::kControl;
    // U+0080 to U+009F, the C1 controls, in UTF-8.
    const char32_t code =
        platform::utf8::Decode(name.substr(i), platform::utf8::Strictness::kStrict).code;
    // The byte test above cannot see these: U+0085 is C2 85 in UTF-8, and both bytes are above
    // 0x7F.
    if (code >= 0x80 && code <= 0x9F) return CmdNameFault::kControl;
  }
  return CmdNameFault::kNone;
}

bool IsComspecVariable(std::string_view word) { return EqualNoCase(word, "%COMSPEC%"); }

// For rest " /d /c type" and the name N, the loop passes /d, stops at /c and gives " /d /c "type
// "N""".
std::string CmdItselfArguments(std::string_view rest, std::string_view name) {
  std::string quoted_name = "\"";
  quoted_name.append(name).append("\"");
  // cmd.exe's switches stand before its command: the first word that is no
  // switch ends them.
  std::size_t at = 0;
  while (true) {
    at = rest.find_first_not_of(" \t", at);
    if (at == std::string_view::npos || rest[at] != '/') break;
    // A "/" at the very end has no letter; the NUL stands in for it and matches no switch.
    char letter = Upper(at + 1 < rest.size() ? rest[at + 1] : '\0');
    if (letter == 'C' || letter == 'K' || letter == 'R') {
      // The command may follow the letter without a blank: "/ctype" and "/c type" both give the
      // command "type".
      std::size_t command = rest.find_first_not_of(" \t", at + 2);
      if (command == std::string_view::npos) command = rest.size();
      return std::string(rest.substr(0, at + 2)) + " \"" + std::string(rest.substr(command)) +
             " " + quoted_name + "\"";
    }
    at = rest.find_first_of(" \t", at);
    if (at == std::string_view::npos) break;
  }
  return std::string(rest) + " " + quoted_name;
}

std::string LineForCmdPrompt(std::string_view line) {
  std::string typed;
  bool quoted = false;
  for (char c : line) {
    // The state changes before the test below, but a quote itself is not among the characters that
    // get a caret. The line a&b "c&d" becomes a^&b "c&d".
    if (c == '"') quoted = !quoted;
    if (!quoted && std::string_view("&|<>^()%").find(c) != std::string_view::npos) {
      typed += '^';
    }
    typed += c;
  }
  return typed;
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
  // The rest is a suffix of the command, so the difference of the sizes is where the first word
  // ends, with its leading blanks and quotes kept: "start /wait view" becomes "start "" /wait
  // view".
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
    // A quote that is never closed takes everything up to the end as the first word and leaves the
    // rest empty. Text right after a closing quote belongs to the rest, even without a blank.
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
  // The view points into the caller's string or a literal; the entries are copied out of it below.
  std::string_view list = pathext && !pathext->empty() ? std::string_view(*pathext)
                                                       : std::string_view(".COM;.EXE;.BAT;.CMD");
  std::vector<std::string> extensions;
  while (!list.empty()) {
    std::size_t end = list.find(';');
    std::string_view entry = list.substr(0, end);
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
    // The test for an empty extension keeps an empty entry in the list from matching a word that
    // has no extension.
    if (!extension.empty() && EqualNoCase(extension, known)) return {std::string(word)};
  }
  std::vector<std::string> names;
  // An extension that is not in the list is kept as part of the name: with the default list,
  // "v.txt" is looked for as "v.txt.COM", "v.txt.EXE" and so on.
  for (const std::string& known : extensions) names.push_back(std::string(word) + known);
  return names;
}

// The route does not depend on PATHEXT: a file found through another extension listed there still
// gets kNone.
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
  line += "\"\"";
  return line;
}

std::optional<std::string> WindowsBaseName(std::string_view path) {
  // Without this, "C:memo.txt" would be taken whole as the name, since the colon is not among the
  // separators given to BaseName.
  if (HasDrive(path)) path.remove_prefix(2);
  return BaseName(path, "\\/");
}

bool IsComspecEntry(std::string_view entry) {
  // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir" in the block, whose
  // names begin with "=".
  std::size_t equals = entry.find('=', 1);
  return equals != std::string_view::npos && EqualNoCase(entry.substr(0, equals), "COMSPEC");
}

std::string ZukiraFromDirectory(std::string_view value, std::string_view user_dir) {
  std::string_view rest = value;
  if (HasDrive(value)) {
    // Another drive is left alone even without a root: "D:cfg" comes back as "D:cfg".
    if (Upper(value[0]) != 'C') return std::string(value);
    rest.remove_prefix(2);
  }
  if (value.empty() || (!rest.empty() && IsSeparator(rest.front()))) {
    return std::string(value);
  }
  std::string full(user_dir);
  // With the user's directory "D:\w", "C:cfg" gives "D:\w\cfg". For "C:" alone nothing is left to
  // join, so the directory is returned without a separator added.
  if (!rest.empty() && !full.empty() && !IsSeparator(full.back())) full += '\\';
  full += rest;
  return full;
}

std::string WindowsNameForCommand(std::string_view name, std::string_view root) {
  std::string argument;
  if (name.starts_with('-') || name.starts_with('+')) {
    argument = ".\\";
  } else if (!name.empty() && IsSeparator(name[0]) &&
             !(name.size() >= 2 && IsSeparator(name[1]))) {
    // The name keeps its own separator, so the root must come without one at its end: "C:" and
    // "\memo.txt" give "C:\memo.txt".
    argument = root;
  }
  argument += name;
  return argument;
}

std::vector<std::string> WithHelpSwitch(std::vector<std::string> args) {
  for (std::string& arg : args) {
    if (arg == "/?") {
      arg = "--help";
      continue;
    }
    // Options are passed over and the first other word ends the loop: "-q /?" becomes "-q --help",
    // while "memo.txt /?" stays. A lone "-" counts as a name.
    if (arg == "--" || arg.size() < 2 || arg[0] != '-' || arg.starts_with("--check")) break;
  }
  return args;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> ExpandPattern(
    std::string_view pattern,
    const std::function<std::vector<std::string>(std::string_view pattern)>& matches) {
  std::vector<std::string> found = matches(pattern);
  std::erase_if(found, [](const std::string& name) { return name == "." || name == ".."; });
  if (found.empty()) return {std::string(pattern)};
  // The bytes are compared as unsigned, so names in UTF-8 sort after ASCII ones where char is
  // signed too.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(Upper(x)) < static_cast<unsigned char>(Upper(y));
    });
  });
  std::size_t end = pattern.find_last_of("\\/:");
  std::string_view directory =
      end == std::string_view::npos ? std::string_view() : pattern.substr(0, end + 1);
  // matches() has to give bare names, since the directory is added here: "docs\*.txt" with b.txt
  // and A.txt found gives docs\A.txt, then docs\b.txt.
  for (std::string& name : found) name.insert(0, directory);
  return found;
}

}  // namespace zukira::wrapper
