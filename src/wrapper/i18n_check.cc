#include "wrapper/i18n_check.h"

#include <optional>
#include <string>
#include <vector>

namespace zukira::wrapper {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The argument that each conversion takes, in the order of the arguments:
// its length modifier and its kind. Nothing for a format that cannot be
// read, or that holds %n.
std::optional<std::vector<std::string>> Arguments(std::string_view format) {
  std::vector<std::string> by_position;
  std::vector<std::string> in_order;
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
    while (i < format.size() && IsDigit(format[i])) ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && IsDigit(format[i])) ++i;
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
    std::string argument = length + kind;
    if (position > 0) {
      if (by_position.size() < position) by_position.resize(position);
      if (!by_position[position - 1].empty() && by_position[position - 1] != argument) {
        return std::nullopt;
      }
      by_position[position - 1] = argument;
    } else {
      in_order.push_back(argument);
    }
  }
  if (positional && sequential) return std::nullopt;
  if (!positional) return in_order;
  for (const std::string& argument : by_position) {
    if (argument.empty()) return std::nullopt;  // an argument left out
  }
  return by_position;
}

}  // namespace

bool SameConversions(std::string_view english, std::string_view translated) {
  auto a = Arguments(english);
  auto b = Arguments(translated);
  return a && b && *a == *b;
}

}  // namespace zukira::wrapper
