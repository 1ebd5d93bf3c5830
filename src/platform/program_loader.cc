/*
 * Decides which of two routes a program start takes and carries out the built-in one. LoadAndRun
 * takes the command out of the tail first, since both routes need it, and asks the resolver
 * whether the program is the built-in interpreter. Failures inside that interpreter come out as
 * its own text, while those of the host route come back as a DosError.
 */
#include "platform/program_loader.h"

#include "platform/builtin_interpreter.h"

namespace zukira::platform {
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
      // A redirection with an empty name fails here without asking the resolver, and ends in the
      // same message as a name that cannot be resolved or a file that cannot be replaced.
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

std::optional<DosError> LoadAndRun(PathResolver& resolver, ProgramHost& host,
                                   std::string_view program, std::string_view tail) {
  std::string command = CommandFromTail(tail).value_or(std::string());
  if (resolver.NamesBuiltInInterpreter(program)) {
    RunBuiltInInterpreter(resolver, host, command);
    return std::nullopt;
  }
  if (program.empty()) {
    return DosError::kProgramRefused;  // COMSPEC set to nothing names no file
  }
  auto resolved = resolver.ResolveExisting(program);
  if (!resolved.ok() || !host.MayRun(*resolved.value)) {
    return DosError::kProgramRefused;
  }
  return host.RunHostProgram(*resolved.value, command);
}

}  // namespace zukira::platform
