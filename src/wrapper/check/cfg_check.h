// What in a configuration file would surprise its user: the file read with the
// program's own line reader, its entries taken as the program stores them in
// HeadTable and walked as the head matching walks them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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
  kEmptyCommand,     // an entry with no command: refused when it is chosen
  kBlankLastHead,    // the head ends in blanks (count): only names followed by them fit
  kHiddenByEndMark,  // entries (count) after a 0x1A (at line), where reading stops
  kFullTable,        // the 18th entry (at line) and none after: the "over the maximum" notice
  kCommandNotFound,  // the command's first word (word) is found nowhere along PATH
  // On a Unix host, an MS-DOS habit in the command (word: the MS-DOS command
  // or the DOS path; switches and count: its DOS switches; example: the
  // entry as the host would run it).
  kDosCommand,       // an MS-DOS command that the host does not have
  kDosSwitch,        // the host's command of that name, given DOS switches
  kDosArgument,      // the host's command of that name, given a quoted DOS argument
  kTypeBuiltin,      // sh's built-in type, which never shows a file
  kDosPath,          // a DOS path as the command (place: where it is; byte: a drive that maps nowhere)
  kRunsTheName,      // the command hands the name to an interpreter as code (word), or
                     // runs the file as shell code (count 1)
  kFullWidthComma,   // no comma, but a full-width one (word) where the entry's would be
  kFullWidthBlankLastHead,  // the head ends in full-width blanks (count)
  kTooManyFindings,  // the check stopped here after kMaxFindings findings
};

// The most findings that one check reports: past them it stops reading.
inline constexpr std::size_t kMaxFindings = 100;

struct Finding {
  Problem problem;
  // As an editor counts lines (a CR LF, a CR or a LF ends one), from 1; 0 for
  // the file as a whole.
  int line = 0;
  std::string head = {};        // the entry's head, CP932 as stored
  std::string other_head = {};  // kShadowedHead: the head above that wins
  int other_line = 0;           // the line of the entry that decides
  // kUtf8Text: how many more lines are UTF-8, and in other_line the first
  // line whose head is written in UTF-8 (0 for none); kNotCp932: the 1-based
  // column of the first such byte; kCommandTooLong: the command's length in
  // bytes; kBlankLastHead: the blanks at the head's end; kHiddenByEndMark:
  // the entries after the mark.
  std::size_t count = 0;
  unsigned char byte = 0;       // kNotCp932: the byte; kDosPath: the unmapped drive
  std::string word = {};        // kCommandNotFound: the command's first word, CP932
  std::string switches = {};    // the DOS switches, one blank between
  std::string example = {};     // the line as it would do what it means, CP932
  std::string place = {};       // kDosPath: the host path, host text

  bool operator==(const Finding&) const = default;
};

// How the host finds the command of a launch line: the shell that runs it
// looks for its first word along PATH (or at the path it names).
struct CommandSearch {
  std::string path = {};  // the value of PATH, host text
  // Whether an executable file stands at this host path.
  std::function<bool(const std::string& host_path)> executable = {};
  // A word of the configuration (CP932) as the host names it.
  std::function<std::string(std::string_view cp932)> to_host = {};
  // A host whose commands do not go through the POSIX shell (Windows) finds
  // them itself: the first word of a command (CP932) as it takes it, and
  // whether it finds that word. When set, the three above are not asked.
  std::function<std::optional<std::string>(std::string_view command)> first_word = {};
  std::function<bool(std::string_view word)> finds = {};
};

// Where a DOS path is on this host.
struct DosPlace {
  std::optional<std::string> host_path = {};  // host text, when its drive is mapped
  char unmapped_drive = 0;               // else the drive letter that maps nowhere
};

// What the check knows of the host that runs the commands.
struct CheckHost {
  // The search along PATH; without it no command is looked for.
  const CommandSearch* commands = nullptr;
  // A Unix host's shell runs the commands, where MS-DOS commands, switches
  // and paths are slips (on Windows they are what cmd.exe takes).
  bool unix_shell = false;
  // Where a DOS path (CP932) is; with unix_shell.
  std::function<DosPlace(std::string_view dos_path)> dos_place = {};
};

// Whether the shell finds the command word (CP932, exactly as written): a
// built-in or reserved word of the POSIX shell, a word with a slash that
// names an executable file, or an executable file of that name in a
// directory of PATH (an empty one is the working directory).
bool CommandFound(std::string_view word, const CommandSearch& search);

// The first word of a command as the shell takes it; nothing when the
// shell alone can tell (quotes, expansions, assignments) or there is none.
std::optional<std::string> CommandWord(std::string_view command);

// Every finding, in the order of the file, kMaxFindings at most (then
// kTooManyFindings). After the 18th entry, where the program stops reading,
// only the entries are reported, as never read. What the host makes of the
// commands is looked at as far as host tells. Raises the error number of a
// read that fails.
std::vector<Finding> FindProblems(LineReader::Source source, const CheckHost& host = {});
std::vector<Finding> FindProblems(std::string_view bytes, const CheckHost& host = {});

// Whether FindProblems reports anything; it stops at the first finding.
bool HasFindings(LineReader::Source source, const CheckHost& host = {});
bool HasFindings(std::string_view bytes, const CheckHost& host = {});

// Whether CfgDir (CP932, as the program forms it) ends in a double-byte
// character whose second byte is 0x5C: the program then takes that byte for
// the separator and adds none, so it opens CfgDir with ZUKIRA.CFG glued on.
bool EndsInTrailByte5C(const std::string& cfg_dir_cp932);


}  // namespace zukira::wrapper
