/*
 * Prepares the name and the argument that the program is started with, and checks the script that
 * comes back. BaseName takes the name from a path, ProgramArgument adds the switch, and
 * TargetNameFor works out from that same argument the name that CheckLaunchScript then expects at
 * the end of the script's line. No state is kept between these calls, so the caller has to carry
 * the TargetName from one to the other.
 */
#include "wrapper/launch/launch_line.h"

#include <utility>

#include "console/text.h"
#include "dispatch/launch.h"
#include "errors/basic_error.h"
#include "flow/main_sequence.h"

namespace zukira::wrapper {

std::optional<std::string> BaseName(std::string_view path, std::string_view separators) {
  std::size_t end = path.find_last_not_of(separators);
  if (end == std::string_view::npos) return std::nullopt;
  // The search runs backwards from the name's last character, so separators at the end are not
  // found again: in "dir/" it starts at index 2, finds none and yields "dir".
  std::size_t start = path.find_last_of(separators, end);
  start = start == std::string_view::npos ? 0 : start + 1;
  return std::string(path.substr(start, end + 1 - start));
}

std::string NameForCommand(std::string_view name) {
  std::string argument;
  if (name.starts_with('-') || name.starts_with('+')) argument = "./";
  argument += name;
  return argument;
}

std::vector<std::string> ShellCall(std::string_view command, std::string_view zero,
                                   std::string_view name) {
  std::string script(command);
  script += " \"$1\"";
  // The name is passed as data and never becomes part of the script's text. ZERO must stand before
  // it: otherwise the name would become $0 and "$1" would be empty.
  return {"/bin/sh", "-c", std::move(script), std::string(zero), std::string(name)};
}

std::string ProgramArgument(std::string_view base_name) {
  std::string argument(base_name);
  argument += ' ';
  argument += kBatSwitch;
  return argument;
}

std::optional<std::string> TargetNameFor(std::string_view argument,
                                         const platform::HostCharset& charset) {
  try {
    std::string command_argument = CommandArgument(charset.ToCp932(argument));
    std::int16_t bat_pos = Find(command_argument, kBatSwitch);
    // A position of 1 or less leaves no character before the switch that could be a name.
    if (bat_pos <= 1) return std::nullopt;
    return CutBeforeSwitch(command_argument, bat_pos);
  } catch (const BasicError&) {
    return std::nullopt;  // longer than a text: the program stops on it too
  }
}

std::size_t MaxLaunchLine() {
  // The command built for an empty line is the fixed part; what it leaves of the limit is the room
  // for the line.
  return kMaxInterpreterCommand - InterpreterCommand("").size();
}

ScriptCheck CheckLaunchScript(std::string_view script, std::string_view target_name) {
  constexpr std::string_view kLineEnd = "\r\n";
  if (script.size() > MaxLaunchLine() + kLineEnd.size()) return {ScriptFault::kTooLong, {}};
  if (!script.ends_with(kLineEnd)) return {ScriptFault::kNoLineEnd, {}};
  std::string_view line = script.substr(0, script.size() - kLineEnd.size());
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    return {target_name.find('\n') != std::string_view::npos ? ScriptFault::kNameHoldsLineEnd
                                                              : ScriptFault::kMoreLines,
            {}};
  }
  std::string suffix(1, ' ');
  suffix += target_name;
  // The name is compared whole, so it may hold blanks: "type A B.TXT" with the name "A B.TXT"
  // leaves "type". A line without the blank before the name fails here.
  if (!line.ends_with(suffix)) return {ScriptFault::kOtherName, {}};
  std::string_view command = line.substr(0, line.size() - suffix.size());
  if (command.find_first_not_of(" \t") == std::string_view::npos) {
    return {ScriptFault::kNoCommand, {}};
  }
  if (!platform::Cp932ToUtf8(command)) return {ScriptFault::kNotCp932, {}};
  return {ScriptFault::kNone, std::string(command)};
}

}  // namespace zukira::wrapper
