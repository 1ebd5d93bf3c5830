/*
 * Chooses the built-in interpreter or a host file; a name that is empty, unresolved or not
 * runnable gives the same refusal before anything starts.
 */
#include "platform/program_loader.h"

#include "platform/builtin_interpreter.h"

namespace zukira::platform {

std::optional<DosError> LoadAndRun(PathResolver& resolver, ProgramHost& host,
                                   std::string_view program, std::string_view tail) {
  // A tail that yields no command is not an error: the command is then empty.
  std::string command = CommandFromTail(tail).value_or(std::string());
  if (resolver.NamesBuiltInInterpreter(program)) {
    RunBuiltInInterpreter(resolver, host, command);
    return std::nullopt;
  }
  if (program.empty()) {
    return DosError::kProgramRefused;  // COMSPEC set to nothing names no file
  }
  auto resolved = resolver.ResolveExisting(program);
  // ok() is tested first because MayRun reads the resolved path.
  if (!resolved.ok() || !host.MayRun(*resolved.value)) {
    return DosError::kProgramRefused;
  }
  return host.RunHostProgram(*resolved.value, command);
}

}  // namespace zukira::platform
