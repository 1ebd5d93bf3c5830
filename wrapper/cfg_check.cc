#include "wrapper/cfg_check.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "config/cfg_file.h"
#include "console/text.h"
#include "dispatch/judge.h"
#include "dispatch/launch.h"
#include "errors/basic_error.h"
#include "platform/charset.h"
#include "runtime/head_table.h"

namespace zukira::wrapper {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The line ends that an editor sees inside a line as the program reads it:
// a CR LF, a lone CR or a lone LF each end one line.
int BreaksInside(std::string_view line) {
  int breaks = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\r') {
      ++breaks;
      if (i + 1 < line.size() && line[i + 1] == '\n') ++i;
    } else if (line[i] == '\n') {
      ++breaks;
    }
  }
  return breaks;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// The 0-based offset of the first character that is not CP932, walking the
// text as Shift-JIS; nothing when the whole text is CP932.
std::optional<std::size_t> FirstNotCp932(std::string_view line) {
  if (platform::Cp932ToUtf8(line)) return std::nullopt;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = IsLeadByte(line[i]) && i + 1 < line.size() ? 2 : 1;
    if (!platform::Cp932ToUtf8(line.substr(i, length))) return i;
    i += length;
  }
  return std::nullopt;
}

// Text saved in UTF-8: the mark at the start of the file, or text outside
// ASCII that is valid UTF-8 and has a CP932 form (Japanese, as a rule).
bool LooksUtf8(std::string_view line, bool first_line) {
  if (first_line && line.starts_with(kUtf8Mark)) return true;
  return !IsAscii(line) && platform::Utf8ToCp932(line).has_value();
}

// A head fits only names in the program's normal form: upper-cased, and
// with no blank at the start (a blank at its end stands for the one before
// "/BAT"). The letter that follows keeps Normalize from trimming the end.
bool HasLowerCase(std::string_view head) { return UpperCase(head) != head; }
bool BeginsWithBlank(std::string_view head) {
  std::string probe = std::string(head) + "X";
  return Normalize(probe) != probe;
}

// The shortest TargetName that the head fits: a name of one character at
// least, followed by the blank that stood before "/BAT".
std::size_t ShortestTargetName(std::string_view head, bool catch_all) {
  if (catch_all) return 2;
  if (head.ends_with(' ')) return std::max<std::size_t>(head.size(), 2);
  return head.size() + 1;
}

// A source over bytes already in memory.
LineReader::Source BytesSource(std::string_view bytes) {
  return [bytes](std::span<char> buffer) mutable {
    std::size_t n = std::min(buffer.size(), bytes.size());
    if (n > 0) std::memcpy(buffer.data(), bytes.data(), n);
    bytes.remove_prefix(n);
    return platform::DosResult<std::size_t>{n, platform::DosError::kIoError};
  };
}

}  // namespace

std::size_t MaxLaunchLine() {
  return kMaxInterpreterCommand - InterpreterCommand("").size();
}

std::vector<Finding> FindProblems(LineReader& reader) {
  struct Above {
    std::string head;
    int line;
  };
  std::vector<Finding> findings;
  std::vector<Above> above;             // heads that can win, in file order
  std::optional<Finding> walk_end;      // the catch-all or empty head that ends it
  std::optional<std::size_t> utf8;      // the index of the UTF-8 finding
  std::optional<std::size_t> first_lf;  // the index of the first LF finding
  int lines = 0;                        // lines as the program reads them
  int line_no = 1;
  int entries = 0;
  std::string line;
  while (reader.HasByte()) {
    try {
      reader.ReadLine(line);
    } catch (const BasicError& error) {
      if (error.number() != err::kOutOfStringSpace) throw;
      if (entries < kMaxEntries) {
        findings.push_back({.problem = Problem::kLineTooLong, .line = line_no});
      }
      return findings;
    }
    const int at = line_no;
    line_no += BreaksInside(line) + 1;
    ++lines;

    bool entry = ClassifyLine(line) == LineKind::kEntry;
    // Past the 18th entry the program reads nothing more.
    if (entries >= kMaxEntries) {
      if (entry) {
        findings.push_back({.problem = Problem::kBeyondCapacity,
                            .line = at,
                            .head = line.substr(0, line.find(','))});
      }
      continue;
    }

    if (line.find('\n') != std::string::npos) {
      if (!first_lf) first_lf = findings.size();
      findings.push_back({.problem = Problem::kLfLineEnds, .line = at});
    }
    if (LooksUtf8(line, lines == 1)) {
      if (utf8) {
        ++findings[*utf8].count;
      } else {
        utf8 = findings.size();
        findings.push_back({.problem = Problem::kUtf8Text, .line = at});
      }
    } else if (auto offset = FirstNotCp932(line)) {
      findings.push_back({.problem = Problem::kNotCp932,
                          .line = at,
                          .count = *offset + 1,
                          .byte = static_cast<unsigned char>(line[*offset])});
    }

    if (!entry) continue;
    ++entries;
    std::size_t comma = line.find(',');
    std::string head = line.substr(0, comma);
    std::string_view command = std::string_view(line).substr(comma + 1);

    if (walk_end) {
      Finding f = *walk_end;
      f.line = at;
      f.head = head;
      findings.push_back(f);
      continue;
    }
    if (head.empty()) {
      walk_end = Finding{.problem = Problem::kAfterEmptyHead, .other_line = at};
      continue;
    }
    bool catch_all = head == kCatchAllHead;
    if (catch_all) {
      walk_end = Finding{.problem = Problem::kAfterCatchAll, .other_line = at};
    } else {
      std::optional<Finding> never;
      if (HasLowerCase(head)) {
        never = Finding{.problem = Problem::kLowerCaseHead};
      } else if (BeginsWithBlank(head)) {
        never = Finding{.problem = Problem::kBlankFirstHead};
      } else {
        for (const Above& a : above) {
          if (a.head == head) {
            never = Finding{.problem = Problem::kDuplicateHead, .other_line = a.line};
            break;
          }
          if (IsPrefix(a.head, head)) {
            never = Finding{.problem = Problem::kShadowedHead,
                            .other_head = a.head,
                            .other_line = a.line};
            break;
          }
        }
      }
      if (never) {
        never->line = at;
        never->head = head;
        findings.push_back(*never);
        continue;
      }
      above.push_back({head, at});
    }
    if (command.size() + 1 + ShortestTargetName(head, catch_all) > MaxLaunchLine()) {
      findings.push_back({.problem = Problem::kCommandTooLong,
                          .line = at,
                          .head = head,
                          .count = command.size()});
    }
  }
  if (lines == 1 && first_lf) {
    findings[*first_lf].problem = Problem::kWholeFileOneLine;
  }
  if (entries == 0) findings.push_back({.problem = Problem::kNoEntry});
  return findings;
}

std::vector<Finding> FindProblems(std::string_view bytes) {
  LineReader reader(BytesSource(bytes));
  return FindProblems(reader);
}

}  // namespace zukira::wrapper
