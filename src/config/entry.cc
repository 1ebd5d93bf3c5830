#include "config/entry.h"

namespace zukira {

std::optional<EntryParts> SplitEntry(std::string_view line) {
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  return EntryParts{line.substr(0, comma), line.substr(comma + 1)};
}

bool IsPrefix(std::string_view head, std::string_view name) {
  return name.substr(0, head.size()) == head;
}

bool HeadTakes(std::string_view head, std::string_view name) {
  return head == kCatchAllHead || IsPrefix(head, name);
}

}  // namespace zukira
