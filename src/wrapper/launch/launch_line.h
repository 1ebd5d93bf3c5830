// What the wrapper gives the program, and what it accepts back: the base name
// and its TargetName, and the one line of the launch script that the program's
// command interpreter wrote.
//
// The program forms TargetName with its own helpers (the command argument,
// the search for "/BAT", the cut before it); these functions link the same
// code, so the wrapper's view of the name cannot drift from the program's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"

namespace zukira::wrapper {

// The last non-empty component of a host path ("docs/memo.txt" gives
// "memo.txt", "dir/" gives "dir"); nothing for a path without one ("", "/").
// The separators are the host's: "/" on a Unix host.
std::optional<std::string> BaseName(std::string_view path, std::string_view separators = "/");

// The name as the command gets it: as typed, or "./NAME" for a relative name
// that begins with "-" or "+", so that the command takes it as a file, not
// as an option ("-x") or an editor's command ("+cmd").
std::string NameForCommand(std::string_view name);

// How a command (of the configuration, or the user's editor setting) runs
// on a name on a Unix host:
//   /bin/sh -c 'COMMAND "$1"' ZERO NAME
// so that the name reaches it as one argument that no shell reads; ZERO is
// the command's $0. The shell's arguments, its path first.
std::vector<std::string> ShellCall(std::string_view command, std::string_view zero,
                                   std::string_view name);

// The one argument the program is started with: the base name, one blank
// and "/BAT".
std::string ProgramArgument(std::string_view base_name);

// The TargetName (CP932) that the program forms from that argument: the
// argument converted as the program converts its command tail, read as its
// command argument and cut before "/BAT". Nothing when the program would see
// no name before the switch (it then shows its missing-name refusal).
std::optional<std::string> TargetNameFor(std::string_view argument,
                                         const platform::HostCharset& charset);

// The longest launch line that the command interpreter's line holds.
std::size_t MaxLaunchLine();

// Why a launch script is not run.
enum class ScriptFault {
  kNone,
  kTooLong,           // longer than any launch line and its CR LF
  kNoLineEnd,         // its line does not end in CR LF
  kNameHoldsLineEnd,  // the name holds a LF, which one line cannot carry
  kMoreLines,         // a CR or LF before the final CR LF
  kOtherName,         // not one blank and this run's TargetName at its end
  kNoCommand,         // nothing but blanks before the name
  kNotCp932,          // the command is not valid CP932
  kOtherCommand,      // not the command of the entry for this name
};

struct ScriptCheck {
  ScriptFault fault = ScriptFault::kNone;
  std::string command;  // the chosen command (CP932) when there is no fault
};

// The script's bytes against this run's TargetName: it must be exactly a
// command, one blank, the TargetName and CR LF.
ScriptCheck CheckLaunchScript(std::string_view script, std::string_view target_name);

}  // namespace zukira::wrapper
