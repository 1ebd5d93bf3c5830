#include "dispatch/launch.h"

#include <optional>

#include "config/environment.h"
#include "dispatch/texts.h"
#include "console/text.h"
#include "runtime/print.h"
#include "runtime/step.h"

namespace zukira {
std::string InterpreterCommand(std::string_view launch_line) {
  std::string redirection = ">";
  redirection += kLaunchScript;
  return Join("ECHO ", launch_line, redirection);
}

std::string InterpreterTail(std::string_view command) {
  std::string tail;
  if (command.empty()) {
    tail += '\0';
  } else {
    // The count covers "/C " and the command but not the CR: "ECHO A" gives 3 + 6 = 9. At the
    // limit of 124 it is 127.
    tail += static_cast<char>(3 + command.size());
    tail += "/C ";
    tail += command;
  }
  tail += '\r';
  return tail;
}

void LaunchStep(Run& run, std::string_view launch_line) {
  PrintText(run, texts::kLaunching);
  PrintLine(run, launch_line);
  std::string command;
  Step(run, [&] { command = InterpreterCommand(launch_line); });
  Step(run, [&] { RunInterpreter(run, command); });
}

void RunInterpreter(Run& run, std::string_view command) {
  Step(run, [&] {
    if (command.size() > kMaxInterpreterCommand) {
      Raise(err::kIllegalFunctionCall);
    }
  });
  std::string tail;
  Step(run, [&] { tail = InterpreterTail(command); });
  std::string program;
  Step(run, [&] {
    program = FindEnvironmentEntry(run.dos_process.Environment(), "COMSPEC")
                  .value_or(std::string(kDefaultInterpreter));
  });
  std::optional<platform::DosError> refused;
  Step(run, [&] {
    run.con.HandOver();
    refused = run.dos_process.Execute(program, tail);
    run.con.TakeBack();
  });
  Step(run, [&] {
    if (!refused) return;
    Raise(*refused == platform::DosError::kNotEnoughMemory
              ? err::kOutOfMemory
              : err::kIllegalFunctionCall);
  });
}

}  // namespace zukira
