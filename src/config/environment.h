// The environment lookup: the first entry whose name matches exactly (case
// matters) and is followed by "=", its value taken unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zukira {

// The value of the first matching entry, even when it is empty; nothing when
// no entry matches. Raises error 5 for a name that is empty or holds a blank
// or "=", and error 14 for a value that passes the text limit.
std::optional<std::string> FindEnvironmentEntry(
    const std::vector<std::string>& environment, std::string_view name);

// The value, empty for a missing variable and for one set to nothing.
std::string LookupEnvironment(const std::vector<std::string>& environment,
                              std::string_view name);

}  // namespace zukira
