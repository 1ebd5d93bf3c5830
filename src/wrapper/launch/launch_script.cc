/*
 * Accepts a launch script only as one CP932 line that ends in the expected name, and gives back
 * the command before it.
 */
#include "wrapper/launch/launch_script.h"

#include "dispatch/launch.h"
#include "platform/charset.h"

namespace zukira::wrapper {

std::size_t MaxLaunchLine() {
  return kMaxInterpreterCommand - InterpreterCommand("").size();
}

ScriptCheck CheckLaunchScript(std::string_view script, std::string_view target_name) {
  constexpr std::string_view kLineEnd = "\r\n";
  // The length is tested first, so the searches below run over a bounded text.
  if (script.size() > MaxLaunchLine() + kLineEnd.size()) return {ScriptFault::kTooLong, {}};
  if (!script.ends_with(kLineEnd)) return {ScriptFault::kNoLineEnd, {}};
  std::string_view line = script.substr(0, script.size() - kLineEnd.size());
  // The final CR LF is already cut off, so a CR or LF found here stands inside the line.
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    return {target_name.find('\n') != std::string_view::npos ? ScriptFault::kNameHoldsLineEnd
                                                              : ScriptFault::kMoreLines,
            {}};
  }
  std::string suffix(1, ' ');
  suffix += target_name;
  if (!line.ends_with(suffix)) return {ScriptFault::kOtherName, {}};
  // For "type A.TXT" the suffix takes 6 of 10 characters and leaves "type".
  std::string_view command = line.substr(0, line.size() - suffix.size());
  if (command.find_first_not_of(" \t") == std::string_view::npos) {
    return {ScriptFault::kNoCommand, {}};
  }
  // The conversion serves as a test alone; the command is returned in its CP932 bytes.
  if (!platform::Cp932ToUtf8(command)) return {ScriptFault::kNotCp932, {}};
  return {ScriptFault::kNone, std::string(command)};
}

}  // namespace zukira::wrapper
