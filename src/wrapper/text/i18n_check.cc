#include "wrapper/text/i18n_check.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace zukira::wrapper {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a format does with one argument: the conversion that takes it (its
// length modifier and its kind), and the widths and precisions that it is
// written with ("" for none).
struct Argument {
  std::string conversion;
  std::set<std::string> widths;
  std::set<std::string> precisions;
};

// The arguments that the conversions take, in the order of the arguments.
// Nothing for a format that cannot be read, or that holds %n.
std::optional<std::vector<Argument>> Arguments(std::string_view format) {
  std::vector<Argument> by_position;
  std::vector<Argument> in_order;
  bool positional = false;
  bool sequential = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i >= format.size()) return std::nullopt;
    if (format[i] == '%') continue;
    // An argument position: digits and "$".
    std::size_t position = 0;
    std::size_t j = i;
    while (j < format.size() && IsDigit(format[j])) position = position * 10 + (format[j++] - '0');
    if (j < format.size() && format[j] == '$' && j > i) {
      if (position == 0 || position > 9) return std::nullopt;
      positional = true;
      i = j + 1;
    } else {
      sequential = true;
      position = 0;
    }
    while (i < format.size() && std::string_view("-+ #0'I").find(format[i]) != std::string_view::npos) ++i;
    // A width or a precision taken from an argument is not allowed: its
    // argument would have to be matched too.
    std::size_t start = i;
    while (i < format.size() && IsDigit(format[i])) ++i;
    std::string width(format.substr(start, i - start));
    std::string precision;
    if (i < format.size() && format[i] == '.') {
      start = i++;
      while (i < format.size() && IsDigit(format[i])) ++i;
      precision = format.substr(start, i - start);
    }
    if (i < format.size() && format[i] == '*') return std::nullopt;
    std::string length;
    while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) {
      length += format[i++];
    }
    if (i >= format.size()) return std::nullopt;
    std::string kind;
    switch (format[i]) {
      case 'd': case 'i': kind = "d"; break;
      case 'o': case 'u': case 'x': case 'X': kind = "u"; break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        kind = "f";
        break;
      case 'c': kind = "c"; break;
      case 's': kind = "s"; break;
      case 'p': kind = "p"; break;
      default: return std::nullopt;  // %n among them
    }
    Argument argument{length + kind, {width}, {precision}};
    if (position > 0) {
      if (by_position.size() < position) by_position.resize(position);
      Argument& at = by_position[position - 1];
      if (!at.conversion.empty() && at.conversion != argument.conversion) return std::nullopt;
      at.conversion = argument.conversion;
      at.widths.insert(width);
      at.precisions.insert(precision);
    } else {
      in_order.push_back(std::move(argument));
    }
  }
  if (positional && sequential) return std::nullopt;
  if (!positional) return in_order;
  for (const Argument& argument : by_position) {
    if (argument.conversion.empty()) return std::nullopt;  // an argument left out
  }
  return by_position;
}

// Every one of these is "" (none) or also one of those.
bool Within(const std::set<std::string>& these, const std::set<std::string>& those) {
  for (const std::string& one : these) {
    if (!one.empty() && !those.contains(one)) return false;
  }
  return true;
}

}  // namespace

bool SameConversions(std::string_view english, std::string_view translated) {
  auto a = Arguments(english);
  auto b = Arguments(translated);
  if (!a || !b || a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    const Argument& mine = (*a)[i];
    const Argument& theirs = (*b)[i];
    if (mine.conversion != theirs.conversion || !Within(theirs.widths, mine.widths) ||
        !Within(theirs.precisions, mine.precisions)) {
      return false;
    }
  }
  return true;
}

bool ShowableText(std::string_view utf8) {
  while (!utf8.empty()) {
    // A whole UTF-8 sequence, its shortest form, no surrogate.
    const auto [length, code] = platform::utf8::Decode(utf8, platform::utf8::Strictness::kStrict);
    if (length == 0) return false;
    if ((code < 0x20 && code != '\n' && code != '\t') || code == 0x7F) return false;
    if (code >= 0x80 && code <= 0x9F) return false;  // the C1 controls
    utf8.remove_prefix(length);
  }
  return true;
}

std::string CatalogLanguages(std::string_view list) {
  std::string kept;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(start, end - start);
    if (!entry.empty() && !entry.starts_with('.') &&
        entry.find_first_of("/\\") == std::string_view::npos) {
      if (!kept.empty()) kept += ':';
      kept += entry;
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace zukira::wrapper
