#include "wrapper/check/cfg_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "config/cfg_file.h"
#include "config/entry.h"
#include "config/line_scan.h"
#include "console/text.h"
#include "dispatch/launch.h"
#include "errors/basic_error.h"
#include "platform/charset.h"
#include "runtime/head_table.h"
#include "wrapper/check/command_slips.h"
#include "wrapper/check/entry_match.h"
#include "wrapper/launch/launch_script.h"

namespace zukira::wrapper {
namespace {

using platform::IsAscii;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The 0-based offset of the first character that is not CP932, walking the
// text as Shift-JIS; nothing when the whole text is CP932.
std::optional<std::size_t> FirstNotCp932(std::string_view line) {
  if (platform::Cp932ToUtf8(line)) return std::nullopt;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = platform::CharacterLength(line, i);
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
bool HasLowerCase(std::string_view head) { return UpperCaseHalfAndFullWidthLetters(head) != head; }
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

std::uint64_t Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Past the NUL bytes from p on, eight at a time.
const char* SkipNuls(const char* p, const char* end) {
  while (end - p >= 8 && Word(p) == 0) p += 8;
  while (p < end && *p == '\0') ++p;
  return p;
}

// The bytes of a source in two parts: those before its first 0x1A, which the
// program reads, and the rest, which it never reads. Each read fills the
// reader's block unless the source ends, so that the reader's blocks grow
// to their full size.
class EndMarkSplit {
 public:
  explicit EndMarkSplit(LineReader::Source source) : source_(std::move(source)) {}

  // The bytes before the mark. A mark ends them with a NUL, CR and LF: the
  // CR then ends the line in which the mark stands whatever stands before
  // it (the NUL keeps a LF before from taking it into the line), so that
  // line is the last one read, empty when the mark begins a line.
  LineReader::Source Before() {
    return [this](std::span<char> buffer) { return Fill(buffer, true); };
  }
  // The bytes after the mark, each further 0x1A read as a NUL.
  LineReader::Source After() {
    return [this](std::span<char> buffer) { return Fill(buffer, false); };
  }
  bool marked() const { return marked_; }
  // The last two blocks handed out hold ASCII text alone: so does every
  // line of the last one (a line that began in the one before included).
  bool ascii() const { return ascii_; }

  // The size of the reader's blocks: a block that the caches hold is read
  // into and scanned faster than a larger one.
  static constexpr std::size_t kBlockSize = 128 * 1024;

 private:
  platform::DosResult<std::size_t> Fill(std::span<char> buffer, bool before) {
    std::size_t n = 0;
    bool high = false;
    while (n < buffer.size()) {
      char* chunk = buffer.data() + n;
      std::size_t room = buffer.size() - n;
      if (before && marked_) {
        // The line end put after the mark, and then the end.
        std::size_t put = std::min(room, kMarkLineEnd.size() - mark_end_put_);
        std::memcpy(chunk, kMarkLineEnd.data() + mark_end_put_, put);
        mark_end_put_ += put;
        n += put;
        break;
      }
      std::size_t got = 0;
      if (!before && held_at_ < held_.size()) {
        got = std::min(room, held_.size() - held_at_);
        std::memcpy(chunk, held_.data() + held_at_, got);
        held_at_ += got;
        if (held_at_ == held_.size()) std::string().swap(held_);
      } else {
        if (ended_) break;
        auto result = source_(std::span<char>(chunk, room));
        if (!result.ok()) return result;
        got = *result.value;
        if (got == 0) {
          ended_ = true;
          break;
        }
      }
      n += Squeeze(chunk, got, before, &high);
    }
    bool ascii = !high;
    ascii_ = ascii && last_ascii_;
    last_ascii_ = ascii;
    return {n, platform::DosError::kIoError};
  }

  // Puts one NUL in place of each run of NUL bytes of the size bytes at p
  // (a run that goes on from the bytes before included), and before the
  // mark ends them there, keeping what follows it; after the mark each
  // 0x1A counts as a NUL. The reader drops every NUL alike, and a NUL
  // between a LF and a CR separates them however many there are, but it
  // takes a step for each. Returns the size left.
  std::size_t Squeeze(char* p, std::size_t size, bool before, bool* high) {
    char* out = p;
    const char* at = p;
    const char* end = p + size;
    while (at < end) {
      std::size_t plain = line_scan::FindEndByte(at, static_cast<std::size_t>(end - at), high);
      if (plain > 0) {
        if (out != at) std::memmove(out, at, plain);
        out += plain;
        at += plain;
        in_nul_run_ = false;
      }
      if (at == end) break;
      if (*at == LineReader::kEndOfData && before) {
        held_.assign(at + 1, end);
        held_at_ = 0;
        marked_ = true;
        break;
      }
      if (!in_nul_run_) *out++ = '\0';
      in_nul_run_ = true;
      at = *at == '\0' ? SkipNuls(at, end) : at + 1;
    }
    return static_cast<std::size_t>(out - p);
  }

  static constexpr std::string_view kMarkLineEnd{"\0\r\n", 3};

  LineReader::Source source_;
  bool ended_ = false;
  bool in_nul_run_ = false;
  bool ascii_ = true;
  bool last_ascii_ = true;
  bool marked_ = false;
  std::size_t mark_end_put_ = 0;
  std::string held_;  // the bytes read past the mark
  std::size_t held_at_ = 0;
};

// The entry lines of a reader from where it stands to its end; a line
// longer than the program reads ends the count.
std::size_t CountEntries(LineReader& reader) {
  std::size_t entries = 0;
  try {
    while (true) {
      while (reader.SkipQuotedLines() != 0) {
      }
      if (!reader.HasByte()) break;
      if (ClassifyLine(reader.ReadLine()) == LineKind::kEntry) ++entries;
    }
  } catch (const BasicError& error) {
    if (error.number() != err::kOutOfStringSpace) throw;
  }
  return entries;
}

// The blanks (0x20) at the end of a head.
std::size_t TrailingBlanks(std::string_view head) {
  std::size_t last = head.find_last_not_of(' ');
  return last == std::string_view::npos ? head.size() : head.size() - last - 1;
}

constexpr std::string_view kFullWidthBlank = "\x81\x40";
constexpr std::string_view kFullWidthCommas[] = {"\x81\x43", "\x81\x41"};  // ，、

// The offsets of the characters of a Shift-JIS text.
std::vector<std::size_t> Characters(std::string_view text) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size(); i += platform::CharacterLength(text, i)) {
    at.push_back(i);
  }
  return at;
}

// The full-width blanks (U+3000) that end a head.
std::size_t TrailingFullWidthBlanks(std::string_view head) {
  std::vector<std::size_t> at = Characters(head);
  std::size_t count = 0;
  for (auto i = at.rbegin(); i != at.rend() && head.substr(*i) == kFullWidthBlank; ++i) {
    head = head.substr(0, *i);
    ++count;
  }
  return count;
}

// The first full-width comma of a line: its offset.
std::optional<std::size_t> FullWidthCommaIn(std::string_view line) {
  for (std::size_t i : Characters(line)) {
    for (std::string_view comma : kFullWidthCommas) {
      if (line.substr(i, 2) == comma) return i;
    }
  }
  return std::nullopt;
}

// The built-in utilities and reserved words of the POSIX shell, which it
// runs without a search of PATH.
constexpr std::string_view kShellWords[] = {
    ":", ".", "[", "alias", "bg", "break", "cd", "command", "continue", "echo",
    "eval", "exec", "exit", "export", "false", "fc", "fg", "getopts", "hash",
    "jobs", "kill", "newgrp", "printf", "pwd", "read", "readonly", "return",
    "set", "shift", "test", "times", "trap", "true", "type", "ulimit", "umask",
    "unalias", "unset", "wait", "!", "{", "}", "case", "do", "done", "elif",
    "else", "esac", "fi", "for", "if", "in", "then", "while"};

}  // namespace

bool CommandFound(std::string_view word, const CommandSearch& search) {
  if (std::find(std::begin(kShellWords), std::end(kShellWords), word) !=
      std::end(kShellWords)) {
    return true;
  }
  std::string host_word = search.to_host(word);
  if (host_word.find('/') != std::string::npos) return search.executable(host_word);
  std::string_view path = search.path;
  while (true) {
    std::size_t colon = path.find(':');
    // Built up a byte at a time: GCC 12 warns falsely on string literals here.
    std::string candidate(path.substr(0, colon));
    if (candidate.empty()) candidate.push_back('.');
    candidate += '/';
    candidate += host_word;
    if (search.executable(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    path.remove_prefix(colon + 1);
  }
}

std::optional<std::string> CommandWord(std::string_view command) {
  std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  command.remove_prefix(start);
  std::string_view word = command.substr(0, command.find_first_of(" \t\r\n;&|<>()"));
  if (word.empty()) return std::nullopt;
  // Quotes, expansions, patterns and assignments: the shell decides.
  if (word != "[" && word.find_first_of("\"'`\\$*?[]~{}=") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(word);
}

bool EndsInTrailByte5C(const std::string& cfg_dir_cp932) {
  const std::string& dir = cfg_dir_cp932;
  std::size_t i = 0;
  std::size_t last = 0;
  while (i < dir.size()) {
    last = i;
    i += platform::CharacterLength(dir, i);
  }
  return i - last == 2 && dir.back() == '\\';
}

namespace {

Finding DosFinding(const std::string& head, const DosSlip& slip, int at) {
  Problem problem = Problem::kDosCommand;
  switch (slip.kind) {
    case DosSlip::Kind::kSwitches:
      problem = Problem::kDosSwitch;
      break;
    case DosSlip::Kind::kArgument:
      problem = Problem::kDosArgument;
      break;
    case DosSlip::Kind::kNeverOpens:
      problem = Problem::kTypeBuiltin;
      break;
    default:
      break;
  }
  return {.problem = problem,
          .line = at,
          .head = head,
          .count = slip.switch_count,
          .word = slip.word,
          .switches = slip.switches,
          .example = slip.rewritten.empty() ? std::string() : head + "," + slip.rewritten};
}

// What the host makes of an entry's command: a command that takes the name
// as code, an MS-DOS habit on a Unix host, a command found nowhere.
void CommandFindings(const std::string& head, std::string_view command, const CheckHost& host,
                     int at, std::vector<Finding>& findings) {
  if (std::optional<CodeRunner> runner = FindCodeRunner(command)) {
    findings.push_back({.problem = Problem::kRunsTheName,
                        .line = at,
                        .head = head,
                        .count = runner->file ? 1U : 0U,
                        .word = runner->words});
  }
  std::optional<DosSlip> slip;
  if (host.unix_shell) slip = FindDosSlip(command);
  if (slip && slip->kind == DosSlip::Kind::kDosPath) {
    Finding f{.problem = Problem::kDosPath, .line = at, .head = head, .word = slip->word};
    if (host.dos_place) {
      DosPlace place = host.dos_place(slip->word);
      if (place.host_path) f.place = *place.host_path;
      f.byte = static_cast<unsigned char>(place.unmapped_drive);
    }
    findings.push_back(f);
    return;
  }
  if (slip && !slip->unless_found) {
    findings.push_back(DosFinding(head, *slip, at));
    return;
  }
  if (host.commands == nullptr) return;
  const CommandSearch& search = *host.commands;
  // A command that is not CP932 text is refused before any search.
  std::optional<std::string> word =
      search.first_word ? search.first_word(command) : CommandWord(command);
  if (!word || !platform::Cp932ToUtf8(*word) ||
      (search.finds ? search.finds(*word) : CommandFound(*word, search))) {
    return;
  }
  // A host command of the DOS one's own name is simply not there.
  const bool same_name = slip && (slip->dos->host == *word ||
                                  slip->dos->host.starts_with(*word + " "));
  if (slip && !same_name) {
    findings.push_back(DosFinding(head, *slip, at));
  } else {
    findings.push_back(
        {.problem = Problem::kCommandNotFound, .line = at, .head = head, .word = *word});
  }
}

// The check, stopped after most findings.
std::vector<Finding> Check(LineReader::Source source, const CheckHost& host,
                           std::size_t most) {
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
  int last_entry_line = 0;
  bool beyond = false;                  // an entry past the 18th
  bool stopped = false;                 // the rest of the file is not checked
  std::string_view line;
  bool last_empty = false;              // the last line read was empty
  auto full = [&] { return findings.size() >= most; };

  EndMarkSplit split(std::move(source));
  LineReader reader(split.Before(), EndMarkSplit::kBlockSize);
  while (!full()) {
    // Comment lines of ASCII text alone, with CR LF, hold nothing to find.
    if (split.ascii()) {
      while (std::size_t quoted = reader.SkipQuotedLines()) {
        lines += static_cast<int>(quoted);
        line_no += static_cast<int>(quoted);
      }
    }
    if (!reader.HasByte()) break;
    try {
      line = reader.ReadLine();
    } catch (const BasicError& error) {
      if (error.number() != err::kOutOfStringSpace) throw;
      if (entries < kMaxEntries) {
        findings.push_back({.problem = Problem::kLineTooLong, .line = line_no});
      }
      stopped = true;
      break;
    }
    const int at = line_no;
    // A CR stands inside a line only after a LF of it.
    const bool lf = line.find('\n') != std::string_view::npos;
    line_no += (lf ? LineEndsInside(line) : 0) + 1;
    ++lines;
    last_empty = line.empty();

    bool entry = ClassifyLine(line) == LineKind::kEntry;
    // Past the 18th entry the program reads nothing more.
    if (entries >= kMaxEntries) {
      if (entry) {
        beyond = true;
        findings.push_back({.problem = Problem::kBeyondCapacity,
                            .line = at,
                            .head = std::string(SplitEntry(line)->head)});
      }
      continue;
    }

    if (lf) {
      if (!first_lf) first_lf = findings.size();
      findings.push_back({.problem = Problem::kLfLineEnds, .line = at});
    }
    bool utf8_line = false;
    if (split.ascii() || IsAscii(line)) {
      // Plain ASCII is CP932 as it stands.
    } else if (LooksUtf8(line, lines == 1)) {
      utf8_line = true;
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

    if (!entry) {
      // A comma typed as a full-width one leaves the entry out.
      std::optional<std::size_t> comma;
      if (!utf8_line && ClassifyLine(line) == LineKind::kOther) comma = FullWidthCommaIn(line);
      if (comma) {
        findings.push_back({.problem = Problem::kFullWidthComma,
                            .line = at,
                            .head = std::string(line.substr(0, *comma)),
                            .word = std::string(line.substr(*comma, 2)),
                            .example = std::string(line.substr(0, *comma)) + "," +
                                       std::string(line.substr(*comma + 2))});
      }
      continue;
    }
    ++entries;
    last_entry_line = at;
    const EntryParts parts = *SplitEntry(line);
    std::string head(parts.head);
    std::string_view command = parts.command;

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
    } else if (utf8_line && !IsAscii(head)) {
      // A head in UTF-8 fits no name; the UTF-8 finding tells so.
      if (findings[*utf8].other_line == 0) findings[*utf8].other_line = at;
      continue;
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
      if (std::size_t blanks = TrailingBlanks(head)) {
        findings.push_back(
            {.problem = Problem::kBlankLastHead, .line = at, .head = head, .count = blanks});
      } else if (std::size_t wide = TrailingFullWidthBlanks(head)) {
        findings.push_back({.problem = Problem::kFullWidthBlankLastHead,
                            .line = at,
                            .head = head,
                            .count = wide});
      }
    }
    if (command.find_first_not_of(" \t") == std::string_view::npos) {
      findings.push_back({.problem = Problem::kEmptyCommand, .line = at, .head = head});
      continue;
    }
    if (command.size() + 1 + ShortestTargetName(head, catch_all) > MaxLaunchLine()) {
      findings.push_back({.problem = Problem::kCommandTooLong,
                          .line = at,
                          .head = head,
                          .count = command.size()});
    }
    CommandFindings(head, command, host, at, findings);
  }
  if (full()) {
    if (most == kMaxFindings) {
      findings.push_back({.problem = Problem::kTooManyFindings, .line = line_no});
    }
    return findings;
  }
  // The line that the mark ends is the last one read; it is no line of the
  // file when the mark begins it.
  const int mark_line = line_no - 1;
  if (split.marked() && last_empty) --lines;
  if (lines == 1 && first_lf) {
    findings[*first_lf].problem = Problem::kWholeFileOneLine;
  }
  if (entries == 0 && !stopped) findings.push_back({.problem = Problem::kNoEntry});
  if (entries == kMaxEntries && !beyond) {
    findings.push_back({.problem = Problem::kFullTable, .line = last_entry_line});
  }
  if (split.marked() && !stopped && !full()) {
    LineReader rest(split.After(), EndMarkSplit::kBlockSize);
    if (std::size_t hidden = CountEntries(rest)) {
      findings.push_back(
          {.problem = Problem::kHiddenByEndMark, .line = mark_line, .count = hidden});
    }
  }
  if (most < kMaxFindings && findings.size() > most) findings.resize(most);
  return findings;
}

}  // namespace

std::vector<Finding> FindProblems(LineReader::Source source, const CheckHost& host) {
  return Check(std::move(source), host, kMaxFindings);
}

std::vector<Finding> FindProblems(std::string_view bytes, const CheckHost& host) {
  return FindProblems(BytesSource(bytes), host);
}

bool HasFindings(LineReader::Source source, const CheckHost& host) {
  return !Check(std::move(source), host, 1).empty();
}

bool HasFindings(std::string_view bytes, const CheckHost& host) {
  return HasFindings(BytesSource(bytes), host);
}

}  // namespace zukira::wrapper
