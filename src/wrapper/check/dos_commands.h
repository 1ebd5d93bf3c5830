// The commands of MS-DOS that an old ZUKIRA.CFG names, and what a Unix host
// has for each: the command that does its job, and what the host's own word
// of the same name does. One table, read by --check's findings and by the
// run's message for a command that is not there.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zukira::wrapper {

// What the same word, in lower case, is on a Unix host.
enum class Namesake {
  kNone,        // no command of the host's own: the search along PATH tells
  kOwn,         // a host command or shell word with its own options and job
                // (find walks directories, sort and dir take other switches)
  kNeverOpens,  // a shell built-in that never shows the file (sh's type)
};

struct DosCommand {
  std::string_view name;  // as MS-DOS lists it: upper case
  std::string_view host;  // the host command that does its job; empty: none
  std::string_view also;  // another one that does it, or empty
  Namesake namesake;
};

// Every command of the table, in its order: MS-DOS 3.3's internal and
// external commands, and the later ones that configurations still name.
std::span<const DosCommand> DosCommands();

// The MS-DOS command that the word names, in any case; nullptr for a word
// that names none.
const DosCommand* FindDosCommand(std::string_view word);

// The command in a sentence, translated: "TYPE is an MS-DOS command; on this
// host cat does its job", or that no host command does.
std::string DosCommandNote(const DosCommand& command);

}  // namespace zukira::wrapper
