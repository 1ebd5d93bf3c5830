// What the hosts' machines do alike, written once: the gathered output and
// its two routes, the device test, the environment, program loading around
// the host's own start of a program, the end of the program, and the PC-9801
// console state, which no host has a counterpart of (one 25-line screen, no
// function-key row, no cursor shape). A host gives what is its own through
// the protected hooks: how the gathered output reaches standard output, how
// its console is taken and given back, and how the process ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/dos_path.h"
#include "platform/program_loader.h"
#include "platform/terminal_keys.h"

namespace zukira::platform {

class HostBase : public Dos, protected ProgramHost {
 public:
  HostBase(const HostBase&) = delete;
  HostBase& operator=(const HostBase&) = delete;

  std::vector<std::string> Environment() override { return environment_; }
  bool IsConsole(int handle) override;

  void WriteStdout(std::string_view bytes) override;
  void WriteReport(std::string_view bytes) override;

  Pc98State State() override {
    return {.text_lines = 25, .cursor_shape = 0, .break_check = break_check_};
  }
  void SetTextScreen(int, int) override {}
  void ConsoleDeviceWrite(std::string_view) override {}
  void SetCursorShape(int) override {}
  void ShowCursor() override {}
  void SetDosCursor(int, int) override {}
  void SaveFunctionKeys() override {}
  void SetProgramFunctionKeys() override {}
  void RestoreFunctionKeys() override {}
  void InstallKeyboardHandler() override { EnterRawMode(); }
  void RemoveKeyboardHandler() override;
  void SetBreakCheckSetting(bool on) override { break_check_ = on; }

  std::optional<DosError> Execute(std::string_view program,
                                  std::string_view tail) override;

  // The end report goes to the caller's pipe, when the caller named one.
  void ReportEnd(const EndReport& report) override;
  [[noreturn]] void Exit(int code) override;

 protected:
  explicit HostBase(HostCharset charset) : charset_(charset), decoder_(charset_) {}
  ~HostBase() override = default;

  // Output is gathered and written before anything that may block.
  void Flush();
  // The printer that the setting names; none when it is unset or empty.
  void UsePrinter(std::optional<std::string> path);

  // --- The host's own ---------------------------------------------------
  // Writes the gathered output to standard output; what cannot be written is
  // lost quietly.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // The line end of the report route on the console.
  virtual std::string_view ReportLineEnd() { return "\r\n"; }
  // The console as the program keeps it while it owns it, and as it found
  // it; whether the program holds it so now.
  virtual void EnterRawMode() = 0;
  virtual void LeaveRawMode() = 0;
  virtual bool InRawMode() const = 0;
  // Loads and runs the program, the console handed over.
  virtual std::optional<DosError> LoadProgram(std::string_view program,
                                              std::string_view tail);
  // Leaves the process with the exit code, all output written.
  [[noreturn]] virtual void EndProcess(int code) = 0;
  // Writes the end report's line to the pipe that the caller named in the
  // variable of the end report, when it named one that is a pipe, and
  // closes it; nothing otherwise.
  virtual void WriteEndReport(std::string_view line) = 0;

  // Program loading: the interpreter's output goes by the report route.
  void WriteInterpreterOutput(std::string_view bytes) override { WriteReport(bytes); }

  HostCharset charset_;
  std::vector<std::string> environment_;  // CP932
  std::unique_ptr<PathResolver> resolver_;
  TerminalKeyDecoder decoder_;
  bool stdin_console_ = false;
  bool stdout_console_ = false;
  std::optional<std::string> printer_path_;

 private:
  std::string out_;  // on the console the host's text, redirected CP932 bytes
  bool break_check_ = true;
};

}  // namespace zukira::platform
