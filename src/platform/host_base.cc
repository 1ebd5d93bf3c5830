#include "platform/host_base.h"

#include <cstdlib>

namespace zukira::platform {
namespace {

constexpr std::size_t kOutputBufferLimit = 8192;

}  // namespace

bool HostBase::IsConsole(int handle) {
  if (handle == 0) return stdin_console_;
  if (handle == 1) return stdout_console_;
  return false;
}

void HostBase::WriteStdout(std::string_view bytes) {
  out_.append(bytes);
  if (out_.size() >= kOutputBufferLimit) Flush();
}

void HostBase::WriteReport(std::string_view bytes) {
  // On the console the report's bytes take the screen's rules, so that no
  // byte of a name or a configuration reaches it as a control.
  if (!stdout_console_) {
    WriteStdout(bytes);
    return;
  }
  WriteStdout(charset_.RenderText(bytes, ReportLineEnd()));
}

void HostBase::Flush() {
  if (out_.empty()) return;
  WriteOutput(out_);
  out_.clear();
}

void HostBase::UsePrinter(std::optional<std::string> path) {
  printer_path_ = std::move(path);
  if (printer_path_ && printer_path_->empty()) printer_path_.reset();
}

void HostBase::RemoveKeyboardHandler() {
  Flush();
  LeaveRawMode();
}

std::optional<DosError> HostBase::Execute(std::string_view program,
                                          std::string_view tail) {
  Flush();
  // The console goes to whatever runs now as the program found it.
  bool was_raw = InRawMode();
  LeaveRawMode();
  std::optional<DosError> result = LoadProgram(program, tail);
  Flush();
  if (was_raw) EnterRawMode();
  return result;
}

std::optional<DosError> HostBase::LoadProgram(std::string_view program,
                                              std::string_view tail) {
  return LoadAndRun(*resolver_, *this, program, tail);
}

void HostBase::ReportEnd(const EndReport& report) { WriteEndReport(EndReportLine(report)); }

void HostBase::Exit(int code) {
  Flush();
  LeaveRawMode();
  // Files, the printer and memory go with the process.
  EndProcess(code);
  std::abort();  // not reached: EndProcess leaves the process
}

}  // namespace zukira::platform
