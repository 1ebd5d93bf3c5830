// What a command of ZUKIRA.CFG does on the host that its writer did not
// mean: an MS-DOS command, switch or path that a Unix shell reads its own
// way, and a command that takes the name as code to run. The commands are
// CP932 text, as the configuration holds them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wrapper/check/dos_commands.h"

namespace zukira::wrapper {

// An MS-DOS habit in a command, as a Unix host's shell would meet it.
struct DosSlip {
  enum class Kind {
    kDosCommand,  // an MS-DOS command that the host does not have
    kSwitches,    // the host's command of that name, given DOS switches
    kArgument,    // the host's command of that name, given a quoted DOS argument
    kNeverOpens,  // sh's built-in type, which never shows a file
    kDosPath,     // a DOS path as the command
  } kind = Kind::kDosCommand;
  const DosCommand* dos = nullptr;  // the MS-DOS command, but for kDosPath
  std::string word;                 // the command's first word, as written
  std::string switches = {};        // the DOS switches after it, one blank between
  std::size_t switch_count = 0;
  // The command as it runs on the host: the host command in place of the
  // MS-DOS one, its DOS switches left out; empty when the host has none.
  std::string rewritten = {};
  // kDosCommand with a word in lower case and no DOS switch: a slip only
  // when the host finds no command of that name.
  bool unless_found = false;
};

// The MS-DOS habit in the command, when there is one.
std::optional<DosSlip> FindDosSlip(std::string_view command);

// Whether the word is one or more DOS switches: "/S", "/+2", "/A:H", "/S/E".
bool IsDosSwitch(std::string_view word);

// The word as a Unix shell reads it outside quotes: each "\" escapes the
// character after it.
std::string ShellReading(std::string_view cp932_word);

// A command whose last part hands the name to an interpreter as code, or
// runs the named file as shell code, when the name is put after it.
struct CodeRunner {
  std::string words;  // the interpreter and its option, as written ("sh -c")
  bool file = false;  // the file named is run ("." and source)
};
std::optional<CodeRunner> FindCodeRunner(std::string_view command);

}  // namespace zukira::wrapper
