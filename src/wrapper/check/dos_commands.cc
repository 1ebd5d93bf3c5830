/*
 * Holds one constant table that pairs MS-DOS commands with what a Unix host offers for them, and
 * answers from it which row a word names and how that row reads as a translated sentence.
 * FindDosCommand hands out a pointer into the table itself, so FindDosSlip can keep it in its
 * result without a copy. DosCommandNote takes such a row and picks its sentence by which host
 * fields are empty.
 */
#include "wrapper/check/dos_commands.h"

#include <algorithm>

#include "console/text.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"

namespace zukira::wrapper {
namespace {

// Shell text, not a program name: the double quotes belong to the value, so a shell expands
// VISUAL, or vi when that is unset or empty, as a single word.
constexpr std::string_view kEditor = "\"${VISUAL:-vi}\"";

// Names must stay in upper case, because the lookup compares them exactly with an upper-cased
// word. It takes the first match, so a second row of the same name would never be found. A host
// command may carry options, as "ls -R" does: FindDosSlip puts it as text before the arguments it
// keeps, and leaves its rewritten command empty when the host is empty.
constexpr DosCommand kTable[] = {
    // MS-DOS 3.3, the commands of COMMAND.COM.
    {"BREAK", "", "", Namesake::kOwn},
    {"CALL", "", "", Namesake::kNone},
    {"CD", "cd", "", Namesake::kOwn},
    {"CHCP", "", "", Namesake::kNone},
    {"CHDIR", "cd", "", Namesake::kNone},
    {"CLS", "clear", "", Namesake::kNone},
    {"COPY", "cp", "", Namesake::kNone},
    {"CTTY", "", "", Namesake::kNone},
    {"DATE", "date", "", Namesake::kOwn},
    {"DEL", "rm", "", Namesake::kNone},
    {"DIR", "ls", "", Namesake::kOwn},
    {"ECHO", "echo", "", Namesake::kOwn},
    {"ERASE", "rm", "", Namesake::kNone},
    {"EXIT", "exit", "", Namesake::kOwn},
    {"FOR", "", "", Namesake::kOwn},
    {"GOTO", "", "", Namesake::kNone},
    {"IF", "", "", Namesake::kOwn},
    {"MD", "mkdir", "", Namesake::kNone},
    {"MKDIR", "mkdir", "", Namesake::kOwn},
    {"PATH", "", "", Namesake::kNone},
    {"PAUSE", "", "", Namesake::kNone},
    {"PROMPT", "", "", Namesake::kNone},
    {"RD", "rmdir", "", Namesake::kNone},
    {"REM", ":", "", Namesake::kNone},
    {"REN", "mv", "", Namesake::kNone},
    {"RENAME", "mv", "", Namesake::kOwn},
    {"RMDIR", "rmdir", "", Namesake::kOwn},
    {"SET", "env", "", Namesake::kOwn},
    {"SHIFT", "", "", Namesake::kOwn},
    {"TIME", "date", "", Namesake::kOwn},
    {"TYPE", "cat", "", Namesake::kNeverOpens},
    {"VER", "uname -a", "", Namesake::kNone},
    {"VERIFY", "", "", Namesake::kNone},
    {"VOL", "", "", Namesake::kNone},
    // MS-DOS 3.3, the programs beside it.
    {"APPEND", "", "", Namesake::kNone},
    {"ASSIGN", "", "", Namesake::kNone},
    {"ATTRIB", "chmod", "", Namesake::kNone},
    {"BACKUP", "tar", "", Namesake::kNone},
    {"CHKDSK", "", "", Namesake::kNone},
    {"COMMAND", "sh", "", Namesake::kNone},
    {"COMP", "cmp", "", Namesake::kNone},
    {"DEBUG", "", "", Namesake::kNone},
    {"DISKCOMP", "", "", Namesake::kNone},
    {"DISKCOPY", "", "", Namesake::kNone},
    {"EDLIN", "ed", kEditor, Namesake::kNone},
    {"EXE2BIN", "", "", Namesake::kNone},
    {"FASTOPEN", "", "", Namesake::kNone},
    {"FC", "diff", "", Namesake::kOwn},
    {"FDISK", "", "", Namesake::kNone},
    {"FIND", "grep", "", Namesake::kOwn},
    {"FORMAT", "", "", Namesake::kNone},
    {"GRAFTABL", "", "", Namesake::kNone},
    {"GRAPHICS", "", "", Namesake::kNone},
    {"JOIN", "", "", Namesake::kOwn},
    {"KEYB", "", "", Namesake::kNone},
    {"LABEL", "", "", Namesake::kNone},
    {"MODE", "", "", Namesake::kNone},
    {"MORE", "less", "", Namesake::kOwn},
    {"NLSFUNC", "", "", Namesake::kNone},
    {"PRINT", "lp", "", Namesake::kOwn},
    {"RECOVER", "", "", Namesake::kNone},
    {"REPLACE", "cp", "", Namesake::kNone},
    {"RESTORE", "tar", "", Namesake::kNone},
    {"SELECT", "", "", Namesake::kNone},
    {"SHARE", "", "", Namesake::kNone},
    {"SORT", "sort", "", Namesake::kOwn},
    {"SUBST", "", "", Namesake::kNone},
    {"SYS", "", "", Namesake::kNone},
    {"TREE", "ls -R", "", Namesake::kOwn},
    {"XCOPY", "cp -r", "", Namesake::kNone},
    // Later versions' commands, which configurations still name.
    {"EDIT", kEditor, "", Namesake::kOwn},
    {"FINDSTR", "grep", "", Namesake::kNone},
    {"MOVE", "mv", "", Namesake::kNone},
    {"NOTEPAD", kEditor, "", Namesake::kNone},
    {"START", "xdg-open", "", Namesake::kNone},
};

}  // namespace

std::span<const DosCommand> DosCommands() { return kTable; }

// The word must be the bare name: "dir" finds DIR, but "DIR/W" finds nothing, which is why
// FindDosSlip cuts a glued switch off first.
const DosCommand* FindDosCommand(std::string_view word) {
  const std::string upper = UpperCaseHalfAndFullWidthLetters(word);
  const auto* found = std::find_if(std::begin(kTable), std::end(kTable),
                                   [&](const DosCommand& c) { return c.name == upper; });
  // The table is a plain array, so the search result is already a pointer to the row; only the end
  // position has to become nullptr.
  return found == std::end(kTable) ? nullptr : found;
}

std::string DosCommandNote(const DosCommand& command) {
  // A string_view promises no closing null byte, so the c_str() arguments below need these copies,
  // which live until the sentence is built.
  const std::string name(command.name);
  const std::string host(command.host);
  const std::string also(command.also);
  // Tested before the second command, so a row with an empty host gets this sentence whatever its
  // also field holds.
  if (host.empty()) {
    return Format(_("%s is an MS-DOS command, and no command of this host does its job"),
                  name.c_str());
  }
  // EDLIN takes this branch, with ed as the first command and the kEditor text as the second.
  if (!also.empty()) {
    return Format(_("%s is an MS-DOS command; on this host %s or %s does its job"), name.c_str(),
                  host.c_str(), also.c_str());
  }
  return Format(_("%s is an MS-DOS command; on this host %s does its job"), name.c_str(),
                host.c_str());
}

}  // namespace zukira::wrapper
