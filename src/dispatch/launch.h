// The launch step: the chosen command line shown, and written by the command
// interpreter into the launch script ZUKIRAEX.BAT in the current directory.
#pragma once

#include <string>
#include <string_view>

namespace zukira {

struct Run;

inline constexpr std::string_view kLaunchScript = "ZUKIRAEX.BAT";
inline constexpr std::string_view kDefaultInterpreter = "\\COMMAND.COM";
// The longest command that fits the interpreter's command line.
inline constexpr std::size_t kMaxInterpreterCommand = 124;

// "ECHO " + LaunchLine + ">ZUKIRAEX.BAT".
std::string InterpreterCommand(std::string_view launch_line);
// The command tail in DOS form: the length byte, "/C", a blank, the command
// and a CR; for an empty command, the length byte 0 and the CR.
std::string InterpreterTail(std::string_view command);

void LaunchStep(Run& run, std::string_view launch_line);
// Runs the command interpreter with one command and waits for it. Raises
// error 5 for a command that is too long or an interpreter that cannot be
// started, error 7 when there is no memory to start it.
void RunInterpreter(Run& run, std::string_view command);

}  // namespace zukira
