// Which entry of ZUKIRA.CFG takes a name: the file read with the program's
// own line reader and limits (18 entries, the line limit), its entries taken
// as the program stores them in HeadTable and walked as the head matching
// walks them. The wrapper runs a command only when it is this entry's.
#pragma once

#include <string>
#include <string_view>

#include "config/line_reader.h"

namespace zukira::wrapper {

enum class NameMatch {
  kTaken,    // an entry takes the name
  kNoSlot,   // no entry takes it, and no !OTHER! stands before the walk ends
  kNoEntry,  // the file holds no entry
};

struct EntryMatch {
  NameMatch match = NameMatch::kNoEntry;
  std::string head;     // kTaken: the entry's head (CP932)
  std::string command;  // kTaken: its command, byte for byte as stored
  int entries = 0;      // how many entries were read
  int line = 0;         // kTaken: the entry's line, as an editor counts lines
};

// The line ends that an editor sees inside a line as the program reads it:
// a CR LF, a lone CR or a lone LF each end one line. (A CR stands inside a
// line only after a LF of it.)
int LineEndsInside(std::string_view line);

// name is the TargetName (CP932). Raises the error number of a read that
// fails, or 14 for a line past the text limit, as the program's reading does.
EntryMatch MatchEntry(LineReader& reader, std::string_view target_name);
EntryMatch MatchEntry(std::string_view bytes, std::string_view target_name);

// A source over bytes already in memory.
LineReader::Source BytesSource(std::string_view bytes);

}  // namespace zukira::wrapper
