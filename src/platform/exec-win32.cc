// Program loading on the Windows host: the built-in command interpreter, or
// a host executable started with CreateProcessW and the arguments "/C" and
// the command, the command as one argument, never through cmd.exe of its
// own accord. A COMSPEC that names cmd.exe is served by the built-in
// interpreter: the launch step only ever sends ECHO with one redirection,
// and cmd.exe would read "&", "|" or "%" of a file name in it as its syntax.
// A batch file is not started at all, since CreateProcessW would hand it,
// and the command with it, to cmd.exe.
#include "platform/builtin_interpreter.h"
#include "platform/dos-win32.h"
#include "platform/file_write-win32.h"
#include "platform/host_rules-win32.h"
#include "platform/program_loader.h"

namespace zukira::platform {
std::optional<DosError> WindowsDos::LoadProgram(std::string_view program,
                                                std::string_view tail) {
  if (win::ClassifyInterpreter(program) == win::InterpreterName::kCmd) {
    RunBuiltInInterpreter(*resolver_, *this, CommandFromTail(tail).value_or(std::string()));
    return std::nullopt;
  }
  return HostBase::LoadProgram(program, tail);
}

// A failed write leaves an earlier file as it was.
bool WindowsDos::ReplaceWholeFile(const std::string& host_path, std::string_view bytes) {
  auto wide = win::WideFromUtf8(host_path);
  return wide && ReplaceFile(*wide, bytes, Durability::kAtomic);
}

bool WindowsDos::MayRun(const std::string& host_path) {
  return win::ClassifyInterpreter(host_path) != win::InterpreterName::kBatch;
}

std::optional<DosError> WindowsDos::RunHostProgram(const std::string& host_path,
                                                   std::string_view command) {
  // The file found is cmd.exe by another spelling of its path.
  if (win::ClassifyInterpreter(host_path) == win::InterpreterName::kCmd) {
    RunBuiltInInterpreter(*resolver_, *this, command);
    return std::nullopt;
  }
  auto path = win::WideFromUtf8(host_path);
  if (!path) return DosError::kProgramRefused;
  std::wstring argument =
      win::WideFromUtf8Shown(charset_.FromCp932(command));
  std::wstring line = win::QuoteArgument(*path) + L" /C " + win::QuoteArgument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  windows_signals::SetChildRunning(true);
  // The child gets the program's environment and its console.
  BOOL started = CreateProcessW(path->c_str(), line.data(), nullptr, nullptr, TRUE,
                                0, nullptr, nullptr, &startup, &process);
  if (started == 0) {
    DWORD error = GetLastError();
    windows_signals::SetChildRunning(false);
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY
               ? DosError::kNotEnoughMemory
               : DosError::kProgramRefused;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  windows_signals::SetChildRunning(false);
  return std::nullopt;  // the child's exit status is not asked for
}

}  // namespace zukira::platform
