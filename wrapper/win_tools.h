// The Windows calls of the wrapper (win_tools_win.cc), in host texts (UTF-8)
// so that zukira_win.cc reads as the rules it follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "wrapper/cfg_location.h"

namespace zukira::wrapper {

class OutputConverter;

// The wrapper's arguments after its own name, as CommandLineToArgvW splits
// its command line.
std::vector<std::string> CommandLineArguments();
// Standard input, output and error that are missing are opened on NUL.
void OpenMissingStandardHandles();

std::string ModulePath();
std::string FullPath(const std::string& path);
std::string SystemDirectory();
bool IsFile(const std::string& path);
bool SameFile(const std::string& a, const std::string& b);
bool IsConsole(void* handle);
std::optional<std::string> Setting(const char* name);
// The system's text for an error number, on one line.
std::string ErrorText(unsigned long error);

// The first word of a configured command found as a file: along PATH with
// each extension of PATHEXT, or at its own path when it has a directory.
std::optional<std::string> FindCommand(const std::string& word);

struct ChildEnd {
  bool started = false;
  unsigned long error = 0;      // why it could not be started
  unsigned long exit_code = 0;
};
// Starts the application with the command line, the wrapper's standard
// handles, and waits for it. With a converter, its standard output is a pipe
// whose bytes go through the converter to the wrapper's standard output.
ChildEnd RunChild(const std::string& application, const std::string& command_line,
                  OutputConverter* converter);

// A file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& host_path);

// zukira --check [FILE] and zukira --init with the drives of Windows: A: is
// ZUKIRA_DRIVE_A, else %APPDATA%\zukira.
int RunCheckOnWindows(const std::optional<std::string>& file,
                      const platform::HostCharset& charset);
int RunInitOnWindows(const std::string& wrapper_dir, const platform::HostCharset& charset);

}  // namespace zukira::wrapper
