// The built-in command interpreter, C:\COMMAND.COM of the host: it knows one
// command, ECHO, and one output redirection, the last ">" byte (0x3E) of the
// line, read as a byte even after a Shift-JIS lead byte. Every other byte of
// the text is written as it stands, so no byte of a file name can redirect
// the write or start a program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/program_loader.h"

namespace zukira::platform {

struct InterpreterLine {
  enum class Kind { kEcho, kUnknown, kNothing };
  Kind kind = Kind::kNothing;
  std::string text;                   // what ECHO writes, byte for byte
  std::optional<std::string> target;  // the file after the last ">"
};

// The command from a DOS command tail: after the length byte, "/C" and its
// one blank, up to the CR. Nothing when the tail holds no "/C".
std::optional<std::string> CommandFromTail(std::string_view tail);

InterpreterLine ParseInterpreterLine(std::string_view command);

// The built-in interpreter on one command: ECHO with or without its one
// redirection, written through the host (program_loader.h); any other
// command is unknown.
void RunBuiltInInterpreter(PathResolver& resolver, ProgramHost& host,
                           std::string_view command);

inline constexpr std::string_view kBadCommand = "Bad command or file name";
inline constexpr std::string_view kFileCreationError = "File creation error";

}  // namespace zukira::platform
