// The wrapper's command line: options first, ended by "--" or by the first
// argument that is not one; each argument that remains is one file name as
// the user typed it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zukira::wrapper {

enum class Mode {
  kRun,      // the program on each name, then the command it chose
  kHelp,     // -h, --help: the wrapper's own help
  kVersion,  // --version
  kDosHelp,  // --dos-help: the program's own help screen
  kCheck,    // --check [FILE]
  kInit,     // --init
  kEdit,     // --edit
};

struct Invocation {
  Mode mode = Mode::kRun;
  bool dry_run = false;  // -n, --dry-run: show the command, run nothing
  bool quiet = false;    // -q, --quiet: no screen unless no command runs
  bool raw = false;      // --raw: the program's own bytes, never converted
  std::optional<std::string> check_file;  // --check FILE
  // The file names as typed, in order; none when no argument is left after
  // the options (the program then shows its missing-name refusal).
  std::vector<std::string> names;
};

// A wrong use of the wrapper: what was wrong, in English (translated where
// it is shown).
struct UsageError {
  std::string message;
  std::string detail;  // the argument it is about, if any
};

struct ParsedArguments {
  std::optional<Invocation> invocation;
  UsageError error;  // when there is no invocation
};

// args are the arguments after the wrapper's own name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

}  // namespace zukira::wrapper
