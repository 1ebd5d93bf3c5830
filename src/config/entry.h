// An entry of the configuration file: its line split at the first comma into
// the head and the command, and the heads that take a name on the head
// matching's walk. The program, the wrapper's choice of the entry and its
// check of the file all take entries and heads through these.
#pragma once

#include <optional>
#include <string_view>

namespace zukira {

// The catch-all head: it takes every name that reaches it.
inline constexpr std::string_view kCatchAllHead = "!OTHER!";

// A line of an entry, in place: the bytes before its first comma, exactly
// as they stand (blanks, lower case, an empty head included), and all after
// it, further commas included.
struct EntryParts {
  std::string_view head;
  std::string_view command;

  bool operator==(const EntryParts&) const = default;
};

// The line split at its first comma; nothing for a line without a comma.
std::optional<EntryParts> SplitEntry(std::string_view line);

// The head's bytes begin the name (a head longer than the name never does).
bool IsPrefix(std::string_view head, std::string_view name);

// Whether the walk takes the slot of this head for the name: the catch-all,
// or a head that begins the name. The walk goes from the first entry down,
// takes the first slot whose head takes the name and ends, without one, at
// the first empty head, before this is asked of it.
bool HeadTakes(std::string_view head, std::string_view name);

}  // namespace zukira
