/*
 * Looks a variable up in a list of NAME=value texts by a linear scan, so the first match wins.
 * LookupEnvironment wraps FindEnvironmentEntry and folds a missing variable into an empty value.
 */
#include "config/environment.h"

#include "console/text.h"
#include "errors/basic_error.h"

namespace zukira {

std::optional<std::string> FindEnvironmentEntry(
    const std::vector<std::string>& environment, std::string_view name) {
  if (name.empty() || name.find_first_of(" =") != std::string_view::npos) {
    Raise(err::kIllegalFunctionCall);
  }
  for (std::string_view entry : environment) {
    // The size test keeps the index in range; "ZUKIRA2=x" fails for ZUKIRA at the "=" test.
    if (entry.size() > name.size() && entry.starts_with(name) &&
        entry[name.size()] == '=') {
      std::string_view value = entry.substr(name.size() + 1);
      if (value.size() > kMaxTextLength) Raise(err::kOutOfStringSpace);
      return std::string(value);
    }
  }
  return std::nullopt;
}

std::string LookupEnvironment(const std::vector<std::string>& environment,
                              std::string_view name) {
  return FindEnvironmentEntry(environment, name).value_or(std::string());
}

}  // namespace zukira
