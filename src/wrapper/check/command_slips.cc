#include "wrapper/check/command_slips.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/text.h"

namespace zukira::wrapper {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// The blank-separated words of a text (a blank is never a second byte).
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The first word of a command, up to a blank or a byte that ends a simple
// command or redirects it; the rest after it.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view command) {
  std::size_t start = 0;
  while (start < command.size() && IsBlank(command[start])) ++start;
  std::size_t i = start;
  while (i < command.size()) {
    char c = command[i];
    if (IsBlank(c) || std::string_view(";&|<>()\r\n").find(c) != std::string_view::npos) break;
    i += platform::CharacterLength(command, i);
  }
  return {command.substr(start, i - start), command.substr(i)};
}

// The "\" bytes of a word that are characters of their own: their offsets.
std::vector<std::size_t> Backslashes(std::string_view word) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < word.size(); i += platform::CharacterLength(word, i)) {
    if (word[i] == '\\') at.push_back(i);
  }
  return at;
}

// A DOS path: a drive letter and a colon, or "\" as the separator. A single
// "\" before a plain command name is the shell's own way of passing over an
// alias (\ls), not a path.
bool IsDosPath(std::string_view word) {
  if (word.size() >= 2 && IsLetter(word[0]) && word[1] == ':') return true;
  std::vector<std::size_t> at = Backslashes(word);
  if (at.empty()) return false;
  if (at.size() > 1 || at.front() > 0) return true;
  return std::any_of(word.begin() + 1, word.end(), [](char c) { return c == '.' || IsUpper(c); });
}

}  // namespace

bool IsDosSwitch(std::string_view word) {
  std::size_t i = 0;
  if (word.empty()) return false;
  while (i < word.size()) {
    if (word[i] != '/') return false;
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (i >= word.size() || !(IsLetter(word[i]) || IsDigit(word[i]) || word[i] == '?')) {
      return false;
    }
    ++i;
    while (i < word.size() && IsDigit(word[i])) ++i;
    if (i < word.size() && word[i] == ':') {
      std::size_t value = ++i;
      while (i < word.size() &&
             (IsLetter(word[i]) || IsDigit(word[i]) || word[i] == '-' || word[i] == '.')) {
        ++i;
      }
      if (i == value) return false;
    }
  }
  return true;
}

std::string ShellReading(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t length = platform::CharacterLength(word, i);
    if (word[i] == '\\' && i + 1 < word.size()) {
      ++i;
      length = platform::CharacterLength(word, i);
    }
    out.append(word.substr(i, length));
    i += length;
  }
  return out;
}

std::optional<DosSlip> FindDosSlip(std::string_view command) {
  auto [first, rest] = FirstWord(command);
  if (first.empty()) return std::nullopt;
  if (IsDosPath(first)) {
    return DosSlip{.kind = DosSlip::Kind::kDosPath, .word = std::string(first)};
  }
  // DOS takes a switch written right after the command's name (DIR/W).
  std::string_view word = first;
  std::string_view glued;
  if (std::size_t slash = first.find('/');
      slash != std::string_view::npos && slash > 0 && IsDosSwitch(first.substr(slash))) {
    word = first.substr(0, slash);
    glued = first.substr(slash);
  }
  const DosCommand* dos = FindDosCommand(word);
  if (dos == nullptr) return std::nullopt;

  DosSlip slip{.dos = dos, .word = std::string(word)};
  std::vector<std::string_view> kept;
  bool quoted = false;
  auto take_switch = [&](std::string_view s) {
    if (!slip.switches.empty()) slip.switches += ' ';
    slip.switches += s;
    ++slip.switch_count;
  };
  if (!glued.empty()) take_switch(glued);
  for (std::string_view w : Words(rest)) {
    if (IsDosSwitch(w)) {
      take_switch(w);
    } else {
      quoted = quoted || w.front() == '"';
      kept.push_back(w);
    }
  }
  if (!dos->host.empty()) {
    slip.rewritten = dos->host;
    for (std::string_view w : kept) {
      slip.rewritten += ' ';
      slip.rewritten += w;
    }
  }

  // A word in MS-DOS's own spelling is no host command; one in lower case is
  // the host's own when the host has one of that name.
  const bool dos_spelling = std::any_of(word.begin(), word.end(), IsUpper);
  if (dos_spelling) return slip;
  if (dos->namesake == Namesake::kNeverOpens) {
    slip.kind = DosSlip::Kind::kNeverOpens;
    return slip;
  }
  if (dos->namesake == Namesake::kOwn && !dos->host.empty()) {
    if (slip.switch_count > 0) {
      slip.kind = DosSlip::Kind::kSwitches;
      return slip;
    }
    if (quoted) {
      slip.kind = DosSlip::Kind::kArgument;
      return slip;
    }
  }
  slip.unless_found = true;
  return slip;
}

namespace {

// The last simple command of a text, after its last ";", "&", "|" or line
// end: the name is put after it.
std::string_view LastPart(std::string_view command) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < command.size(); i += platform::CharacterLength(command, i)) {
    if (std::string_view(";&|\r\n").find(command[i]) != std::string_view::npos) start = i + 1;
  }
  return command.substr(start);
}

// The name of the program that a word runs: its last path component, in
// lower case, without ".exe".
std::string ProgramName(std::string_view word) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < word.size(); i += platform::CharacterLength(word, i)) {
    if (word[i] == '/' || word[i] == '\\') start = i + 1;
  }
  std::string name = LowerAscii(word.substr(start));
  if (name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

// Short options run together ("-c", "-ec"), one of them the letter.
bool OptionsWith(std::string_view word, char letter) {
  if (word.size() < 2 || word[0] != '-' || word[1] == '-') return false;
  bool all_letters = std::all_of(word.begin() + 1, word.end(), IsLetter);
  return all_letters && word.find(letter) != std::string_view::npos;
}

bool IsPython(std::string_view name) {
  if (!name.starts_with("python")) return false;
  name.remove_prefix(6);
  return std::all_of(name.begin(), name.end(), [](char c) { return IsDigit(c) || c == '.'; });
}

// Whether the program, with this word last, takes the next argument as code.
bool TakesCode(std::string_view program, std::string_view last) {
  constexpr std::array<std::string_view, 8> kShells = {"sh",  "bash", "dash", "zsh",
                                                       "ksh", "mksh", "ash",  "fish"};
  const std::string option = LowerAscii(last);
  if (std::find(kShells.begin(), kShells.end(), program) != kShells.end() || IsPython(program)) {
    return OptionsWith(last, 'c');
  }
  if (program == "perl") return OptionsWith(last, 'e') || OptionsWith(last, 'E');
  if (program == "ruby") return OptionsWith(last, 'e');
  if (program == "node") return last == "-e" || last == "--eval" || last == "-p" || last == "--print";
  if (program == "powershell" || program == "pwsh") {
    return option == "-c" || option == "-command" || option == "/c" || option == "/command";
  }
  if (program == "cmd") return option == "/c" || option == "/k";
  return false;
}

}  // namespace

std::optional<CodeRunner> FindCodeRunner(std::string_view command) {
  std::vector<std::string_view> words = Words(LastPart(command));
  if (words.empty()) return std::nullopt;
  const std::string_view first = words.front();
  const std::string_view last = words.back();
  const std::string program = ProgramName(first);
  auto shown = [&] {
    std::string text(first);
    if (words.size() > 1) {
      text += ' ';
      text += last;
    }
    return text;
  };
  if (first == "eval") return CodeRunner{.words = std::string(first)};
  if ((first == "." || first == "source") && words.size() == 1) {
    return CodeRunner{.words = std::string(first), .file = true};
  }
  if (program == "wsl" &&
      (words.size() == 1 || last == "-e" || last == "--exec" || last == "--")) {
    return CodeRunner{.words = shown()};
  }
  if (words.size() > 1 && TakesCode(program, last)) return CodeRunner{.words = shown()};
  return std::nullopt;
}

}  // namespace zukira::wrapper
