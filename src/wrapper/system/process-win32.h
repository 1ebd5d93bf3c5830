// The Windows calls of the wrapper (process-win32.cc), in host texts
// (UTF-8), so that the Windows files of the wrapper read as the rules they
// follow.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/file_write-win32.h"
#include "wrapper/system/cfg_location.h"

namespace zukira::wrapper {

// The wrapper's arguments after its own name, as CommandLineToArgvW splits
// its command line.
std::vector<std::string> CommandLineArguments();
// The first of those arguments that is not valid UTF-16 (a lone surrogate,
// which no host text can hold), as it is shown (U+FFFD in its place).
std::optional<std::string> ArgumentNotUtf16();
// Standard input, output and error that are missing are opened on NUL.
void OpenMissingStandardHandles();

std::string ModulePath();
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// The bytes of a file, or nothing with the Win32 error.
std::optional<std::string> ReadWhole(const std::string& path, unsigned long& error);
// The host directory of drive A:, as the program maps it.
std::optional<std::string> DriveA();
std::string FullPath(const std::string& path);
std::string SystemDirectory();
bool IsFile(const std::string& path);
bool SameFile(const std::string& a, const std::string& b);
bool IsConsole(void* handle);
// Writes all of the bytes to a file or pipe; false once the reader has gone.
using platform::WriteAll;
// The system's text for an error number, on one line.
std::string ErrorText(unsigned long error);

// The root of the current directory, without its last separator: "C:", or
// "\\server\share" for a share.
std::string CurrentRoot();
// The names in the directory of a pattern that match it (FindFirstFileW).
std::vector<std::string> MatchingNames(std::string_view pattern);

// The first word of a configured command found as a file: along PATH with
// each extension of PATHEXT, or at its own path when it has a directory.
std::optional<std::string> FindCommand(const std::string& word);

// Whether the first word of a command names cmd.exe itself: %COMSPEC%, or
// cmd or cmd.exe in any folder and case, as the program tells a COMSPEC
// that names it.
bool NamesCmdItself(const std::string& word);
// The file that the first word of a command names: for cmd.exe itself the
// program that %COMSPEC% names, or the word without the trailing periods
// and blanks that Windows drops from a name; found as FindCommand finds it.
std::optional<std::string> FindFirstWord(const std::string& word);

// The environment block of the program (UTF-16 entries, each ended by a
// NUL, and a NUL after the last): the wrapper's own without COMSPEC in any
// spelling, so that the program writes its script with its built-in
// interpreter whatever the user's COMSPEC names; and ZUKIRA and
// ZUKIRA_PRINTER, where they name a place from the current folder, made
// full against the user's folder, since the program starts in another.
std::wstring ProgramEnvironment();

// Where, with what and on which handles a child starts; each part left as
// it is takes the wrapper's own.
struct ChildStart {
  std::string directory;                    // its current directory
  std::optional<std::wstring> environment;  // its block (ProgramEnvironment)
  bool input_from_nul = false;              // NUL as its standard input
  void* output = nullptr;                   // its standard output
  // With a sink, its standard output is a pipe whose bytes are handed to
  // the sink as they come, until the child closes it.
  std::function<void(std::string_view)> sink;
  // Asked with the child made and before it runs a single instruction:
  // resumes the thread and returns true, or returns false, and the child is
  // ended unstarted. (The console control handler and this question take
  // turns, so that a break either comes first or reaches the child too.)
  bool (*resume_unless_break)(void* thread) = nullptr;
};

struct ChildEnd {
  bool started = false;
  bool stopped = false;         // resume_unless_break said no
  unsigned long error = 0;      // why it could not be started
  unsigned long exit_code = 0;
};
// Starts the application with the command line and waits for it.
ChildEnd RunChild(const std::string& application, const std::string& command_line,
                  const ChildStart& start);

}  // namespace zukira::wrapper
