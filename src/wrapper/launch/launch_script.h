// The launch script that the wrapper accepts back from the program: the one
// line that the program's command interpreter wrote, the command of the
// entry, one blank and the TargetName (launch_line.h), checked byte for byte
// (the script is read from the run directory, run_dir.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zukira::wrapper {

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
