// printf into a std::string, for the wrapper's translated messages (whose
// translations may reorder the arguments with %1$s and the like).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace zukira::wrapper {

__attribute__((format(printf, 1, 2))) inline std::string Format(
    const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

// One line on standard error, after the command's name.
inline void Complain(const std::string& message) {
  std::fprintf(stderr, "zukira: %s\n", message.c_str());
}

}  // namespace zukira::wrapper
