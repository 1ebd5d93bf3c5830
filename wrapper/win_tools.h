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
// The first of those arguments that is not valid UTF-16 (a lone surrogate,
// which no host text can hold), as it is shown (U+FFFD in its place).
std::optional<std::string> ArgumentNotUtf16();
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

// The environment block of the program (UTF-16 entries, each ended by a
// NUL, and a NUL after the last): the wrapper's own without COMSPEC in any
// spelling, so that the program writes its script with its built-in
// interpreter whatever the user's COMSPEC names; and ZUKIRA and
// ZUKIRA_PRINTER, where they name a place from the current folder, made
// full against the user's folder, since the program starts in another.
std::wstring ProgramEnvironment();

// Where and with what a child starts, when not as the wrapper does.
struct ChildStart {
  std::string directory;     // its current directory
  std::wstring environment;  // its environment block (ProgramEnvironment)
};

struct ChildEnd {
  bool started = false;
  unsigned long error = 0;      // why it could not be started
  unsigned long exit_code = 0;
};
// Starts the application with the command line, the wrapper's standard
// handles (and, with a place, in its directory with its environment), and
// waits for it. With a converter, its standard output is a pipe
// whose bytes go through the converter to the wrapper's standard output.
ChildEnd RunChild(const std::string& application, const std::string& command_line,
                  OutputConverter* converter, const ChildStart* place = nullptr);

// A file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& host_path);

// zukira --check [FILE] and zukira --init with the drives of Windows: A: is
// ZUKIRA_DRIVE_A, else %APPDATA%\zukira.
int RunCheckOnWindows(const std::optional<std::string>& file,
                      const platform::HostCharset& charset);
int RunInitOnWindows(const std::string& wrapper_dir, const platform::HostCharset& charset);

}  // namespace zukira::wrapper
