/*
 * Finds the first entry whose head takes a name, reading line by line until a match, an empty
 * head, the entry limit or the end of the input. The overload over bytes runs the same loop
 * through BytesSource, so both follow the same rules.
 */
#include "wrapper/check/entry_match.h"

#include <algorithm>
#include <cstring>

#include "config/cfg_file.h"
#include "config/entry.h"
#include "runtime/head_table.h"

namespace zukira::wrapper {

int LineEndsInside(std::string_view line) {
  int breaks = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\r') {
      ++breaks;
      // A CR LF pair counts once: "a\r\nb\rc" gives 2.
      if (i + 1 < line.size() && line[i + 1] == '\n') ++i;
    } else if (line[i] == '\n') {
      ++breaks;
    }
  }
  return breaks;
}

EntryMatch MatchEntry(LineReader& reader, std::string_view target_name) {
  EntryMatch found;
  std::string line;
  int line_no = 1;
  while (found.entries < kMaxEntries && reader.HasByte()) {
    reader.ReadLine(line);
    // Kept before the count moves on: a line at 5 with one break inside puts the next at 7.
    const int at = line_no;
    line_no += LineEndsInside(line) + 1;
    if (ClassifyLine(line) != LineKind::kEntry) continue;
    ++found.entries;
    const EntryParts entry = *SplitEntry(line);
    // The walk ends at the first empty head.
    if (entry.head.empty()) {
      found.match = NameMatch::kNoSlot;
      return found;
    }
    if (HeadTakes(entry.head, target_name)) {
      found.match = NameMatch::kTaken;
      found.head = std::string(entry.head);
      found.command = std::string(entry.command);
      found.line = at;
      return found;
    }
  }
  found.match = found.entries == 0 ? NameMatch::kNoEntry : NameMatch::kNoSlot;
  return found;
}

EntryMatch MatchEntry(std::string_view bytes, std::string_view target_name) {
  LineReader reader(BytesSource(bytes));
  return MatchEntry(reader, target_name);
}

// Captures only a view, so the bytes must outlive the source. Each call takes the next piece: 12
// bytes through a buffer of 8 give 8, 4, then 0.
LineReader::Source BytesSource(std::string_view bytes) {
  return [bytes](std::span<char> buffer) mutable {
    std::size_t n = std::min(buffer.size(), bytes.size());
    if (n > 0) std::memcpy(buffer.data(), bytes.data(), n);
    bytes.remove_prefix(n);
    return platform::DosResult<std::size_t>{n, platform::DosError::kIoError};
  };
}

}  // namespace zukira::wrapper
