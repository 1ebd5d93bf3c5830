#include "platform/builtin_interpreter.h"

#include "platform/shift_jis.h"

namespace zukira::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> CommandFromTail(std::string_view tail) {
  if (tail.empty()) return std::nullopt;
  std::size_t length = static_cast<unsigned char>(tail[0]);
  std::string_view body = tail.substr(1, length);
  if (std::size_t cr = body.find('\r'); cr != std::string_view::npos) {
    body = body.substr(0, cr);
  }
  if (body.size() < 2 || body[0] != '/' || (body[1] != 'C' && body[1] != 'c')) {
    return std::nullopt;
  }
  body.remove_prefix(2);
  if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
  return std::string(body);
}

InterpreterLine ParseInterpreterLine(std::string_view command) {
  InterpreterLine line;
  // The last 0x3E byte is the redirection, whatever stands before it: a lead
  // byte does not make it the second byte of a character. The launch step
  // appends its redirection last, so no text before it can choose another
  // file or directory.
  std::size_t redirect = command.rfind('>');
  std::string_view words = command.substr(0, redirect);
  if (redirect != std::string_view::npos) {
    line.target = std::string(TrimBlanks(command.substr(redirect + 1)));
  }
  while (!words.empty() && IsBlank(words.front())) words.remove_prefix(1);
  if (words.empty()) return line;
  std::string_view name = words.substr(0, 4);
  bool echo = UpperCaseHalfWidthLetters(name) == "ECHO" && (words.size() == 4 || IsBlank(words[4]));
  if (!echo) {
    line.kind = InterpreterLine::Kind::kUnknown;
    return line;
  }
  line.kind = InterpreterLine::Kind::kEcho;
  words.remove_prefix(4);
  if (!words.empty()) words.remove_prefix(1);  // the one delimiting blank
  line.text = std::string(words);
  return line;
}

void RunBuiltInInterpreter(PathResolver& resolver, ProgramHost& host,
                           std::string_view command) {
  InterpreterLine line = ParseInterpreterLine(command);
  std::string message;
  switch (line.kind) {
    case InterpreterLine::Kind::kNothing:
      return;
    case InterpreterLine::Kind::kUnknown:
      message = kBadCommand;
      break;
    case InterpreterLine::Kind::kEcho: {
      std::string bytes = line.text + "\r\n";
      if (!line.target) {
        host.WriteInterpreterOutput(bytes);
        return;
      }
      auto target = line.target->empty()
                        ? DosResult<std::string>{std::nullopt, DosError::kBadFileName}
                        : resolver.ResolveForWrite(*line.target);
      if (target.ok() && host.ReplaceWholeFile(*target.value, bytes)) return;
      message = kFileCreationError;
      break;
    }
  }
  host.WriteInterpreterOutput(message + "\r\n");
}

}  // namespace zukira::platform
