// The wrapper's command line: options first, ended by "--" or by the first
// argument that is not one; each argument that remains is one file name as
// the user typed it. The options follow getopt's conventions: short ones
// bundled (-qn), a long one by any unique beginning of its name (--qu), and
// its value after "=" (--pause=always).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// When --pause waits for a key after a run.
enum class PauseWhen {
  kNever,
  kError,   // --pause, --pause=error: no command ran, or it ended non-zero
  kAlways,  // --pause=always: after every run
};

struct Invocation {
  Mode mode = Mode::kRun;
  bool dry_run = false;  // -n, --dry-run: show the command, run nothing
  // -q, --quiet: no screen unless no command runs; in the other modes, none
  // of the lines that only say that all went well.
  bool quiet = false;
  bool raw = false;      // --raw: the program's own bytes, never converted
  PauseWhen pause = PauseWhen::kNever;
  std::optional<std::string> check_file;  // --check FILE
  // The file names as typed, in order; none when no argument is left after
  // the options (the program then shows its missing-name refusal).
  std::vector<std::string> names;
};

// Whether the program's screen of each run is kept back, to be shown only
// when no command runs, or when the run pauses: with -q, and with --pause
// where a pause can wait for a key (pauses); only runs on names have a
// screen to keep, that of --dos-help is its answer.
bool KeepsScreen(const Invocation& invocation, bool pauses);

// A wrong use of the wrapper: what was wrong, in English (translated where
// it is shown), with up to two texts for its conversions.
struct UsageError {
  std::string message;
  std::string detail;  // the argument it is about, if any
  std::string more;    // a second text of the message, if any
};

struct ParsedArguments {
  std::optional<Invocation> invocation;
  UsageError error;  // when there is no invocation
};

// args are the arguments after the wrapper's own name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// --- The host's option scanner ----------------------------------------------

// A long option: its name (without "--"), whether it takes a value (after
// "=" only), and the key that the scanner gives for it.
struct LongOption {
  const char* name;
  bool takes_value;
  int key;
};

// One option as the scanner found it.
struct ScannedOption {
  static constexpr int kRefused = '?';
  int key = 0;                       // the option's key, or kRefused
  std::optional<std::string> value;  // the value after "="
  std::size_t element = 0;           // the index in args of the argument it came in
  char letter = 0;                   // a refused short option: its letter
};

// Reads the options of args (the arguments after the wrapper's name) with the
// host's getopt_long(3): letters are the short options (each a key of its
// own), longs the long ones; the options end at the first argument that is
// not one, or after "--"; the scanner itself says nothing. take gets each
// option in order and returns false to end the scan after it. Returns the
// index in args of the first argument after the options read.
std::size_t ScanOptions(const std::vector<std::string>& args, std::string_view letters,
                        std::span<const LongOption> longs,
                        const std::function<bool(const ScannedOption&)>& take);

}  // namespace zukira::wrapper
