// What in a configuration file would surprise its user: the file read with the
// program's own line reader, its entries taken as the program stores them in
// HeadTable and walked as the head matching walks them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/line_reader.h"

namespace zukira::wrapper {

enum class Problem {
  kLfLineEnds,       // a line feed without CR: the line goes on past it
  kWholeFileOneLine, // no CR at all: the whole file is one line
  kUtf8Text,         // UTF-8 text that has a CP932 form: saved in UTF-8
  kNotCp932,         // a byte that is not CP932 text (at column)
  kLowerCaseHead,    // the head holds letters that names never have
  kBlankFirstHead,   // the head begins with a blank that names never have
  kAfterCatchAll,    // an entry after !OTHER! (at other_line)
  kAfterEmptyHead,   // an entry after an empty head (at other_line)
  kBeyondCapacity,   // an entry past the 18th: never read
  kShadowedHead,     // a head above (other_head, other_line) begins this one
  kDuplicateHead,    // the same head stands above (other_line)
  kCommandTooLong,   // no name fits the launch line after this command
  kLineTooLong,      // a line the program cannot read (error 14); the end
  kNoEntry,          // no entry line at all: the empty-table report
};

struct Finding {
  Problem problem;
  // As an editor counts lines (a CR LF, a CR or a LF ends one), from 1; 0 for
  // the file as a whole.
  int line = 0;
  std::string head = {};        // the entry's head, CP932 as stored
  std::string other_head = {};  // kShadowedHead: the head above that wins
  int other_line = 0;           // the line of the entry that decides
  // kUtf8Text: how many more lines are UTF-8; kNotCp932: the 1-based column
  // of the first such byte; kCommandTooLong: the command's length in bytes.
  std::size_t count = 0;
  unsigned char byte = 0;       // kNotCp932: the byte

  bool operator==(const Finding&) const = default;
};

// The longest launch line that the command interpreter's line holds.
std::size_t MaxLaunchLine();

// Every finding, in the order of the file. After the 18th entry, where the
// program stops reading, only the entries are reported, as never read.
// Raises the error number of a read that fails.
std::vector<Finding> FindProblems(LineReader& reader);
std::vector<Finding> FindProblems(std::string_view bytes);


}  // namespace zukira::wrapper
