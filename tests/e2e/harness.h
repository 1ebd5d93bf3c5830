// Runs the built program (or the wrapper) as a user would: through pipes, to
// see the exact CP932 bytes, or on a pseudo-terminal, to see the screen, type
// keys, send signals and compare the terminal settings before and after.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/texts.h"

namespace zukira::e2e {

// A scratch directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;
  // Writes a file (directories made as needed); returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Mkdir(std::string_view name) const;

 private:
  std::string path_;
};

std::optional<std::string> ReadFile(const std::string& path);

// The stamp file by which the runs of this user record, in a place for
// temporary files, when they last looked there for the run directories of
// killed runs.
std::string SweepStamp();
// The names in a place for temporary files, sorted, that runs made and
// left: everything but the stamps (of any user).
std::vector<std::string> LeftIn(const std::string& dir);

struct Options {
  std::string program = ZUKIRA_PROGRAM;
  std::vector<std::string> args;
  // The whole environment of the run. The default holds PATH, LANG=C.UTF-8
  // and HOME set to a directory of the test (set by the test as needed).
  std::map<std::string, std::string> env;
  std::string cwd;         // empty: the test's own working directory
  std::string stdin_bytes; // piped runs: standard input (then closed)
  bool stdin_null = false; // piped runs: /dev/null instead
  // Piped runs: nobody reads standard output, as in "zukira ... | true": its
  // pipe has no reader from the start, so every write to it fails.
  bool stdout_unread = false;
  bool stdin_closed = false;  // piped runs: descriptor 0 closed instead
  int timeout_ms = 20000;
  // Piped runs: measure the program's own peak memory through a small
  // launcher (the peak of a child forked from the test itself would include
  // the test's own memory).
  bool measure_peak = false;
};

// In a child before exec: every signal at its default disposition and none
// blocked, as a shell starts a command. The test process itself ignores
// SIGPIPE, and a child would inherit that.
void DefaultSignals();

// Where a host program of that name is installed (/usr/bin, /usr/local/bin
// or /bin); nothing when it is not.
std::optional<std::string> FindHostProgram(std::string_view name);

// A copy of the wrapper in dir/name/, beside a stand-in for its program (a
// shell script with this body) and, unless catalogs is false, the wrapper's
// catalogs; the copy's path.
std::string WrapperBeside(const TempDir& dir, std::string_view name,
                          const std::string& program_body, bool catalogs = true);
// The body of a stand-in that starts the program with COMSPEC naming this
// interpreter, which the wrapper itself never gives the program.
std::string ProgramWithComspec(const std::string& interpreter);

// The default environment for a run from the directory home.
std::map<std::string, std::string> BaseEnv(const std::string& home);

struct Result {
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error
  bool exited = false;
  int status = -1;   // the exit status when exited
  bool timed_out = false;
  long max_rss_kb = 0;  // the program's own with measure_peak
  double cpu_seconds = 0;
};

// Standard output and standard error are pipes; standard input is a pipe too
// unless stdin_null or stdin_closed is set.
Result RunPiped(const Options& options);

// A run on a pseudo-terminal of 80 columns and 25 lines.
class PtySession {
 public:
  explicit PtySession(const Options& options, bool answer_cursor_query = false);
  // Answers the cursor query with these bytes from now on (the default
  // answer is ESC [ 1 ; 1 R).
  void AnswerCursorQueryWith(std::string answer);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Waits until the screen output (UTF-8, as the terminal shows it) holds the
  // text after from; true when it came in time.
  bool WaitFor(std::string_view text, int timeout_ms = 10000);
  // Waits a while, collecting output.
  void Pause(int ms);
  void Send(std::string_view bytes);
  // Types a plain key at the closing prompt until its wait ends (the line
  // end after it shows) or the run ends. The prompt drops what is typed
  // within its delay, whose end cannot be seen from here: a key that comes
  // too soon is typed again, so the run does not hang on how soon this
  // process gets to type it; no key is typed once the wait has ended (the
  // run would give it back to the terminal).
  void AnswerClosingPrompt(int timeout_ms = 10000);
  void Signal(int signal_number);
  // Waits until the run catches the signal (a handler of its own is
  // installed), so that the signal sent next is the run's to act on, not an
  // end by its default action; true when it came in time.
  bool WaitUntilCatching(int signal_number, int timeout_ms = 10000);
  // Waits for the end; kills the program when it does not end in time.
  Result Wait(int timeout_ms = 10000);
  bool Running();

  // What was typed at the terminal and is still unread: what the shell reads
  // next once the run has ended (read at once, a line not yet ended too).
  std::string UnreadInput();

  const std::string& screen() const { return screen_; }
  pid_t pid() const { return pid_; }
  // The terminal's side of the session: the open file that the run's
  // standard streams share.
  int terminal() const { return slave_; }
  // The terminal settings before the run and now.
  const termios& before() const { return before_; }
  termios Now() const;

 private:
  void Collect(int timeout_ms);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool answer_cursor_ = false;
  std::string cursor_answer_ = "\x1b[1;1R";
  std::string screen_;
  termios before_{};
  std::optional<Result> result_;
};

// The traced calls without those of the processes that started a program
// whose execve names what, and of every process that they started.
std::vector<std::string> WithoutProcessesOf(const std::vector<std::string>& calls,
                                            const std::string& what);

// A directory that a traced call made: its path and the index of the call.
struct Made {
  std::string path;
  std::size_t call = 0;
};
// The first directory whose name begins with prefix that a traced call made
// in place (mkdir of its path, or mkdirat relative to a descriptor of it).
std::optional<Made> MadeDirectory(const std::vector<std::string>& calls, const std::string& place,
                                  std::string_view prefix);

// The attacker of a swap test: zukira_swapper watching dir (as the user
// given, else as this process's) until the object goes, exchanging each
// entry made there whose name begins with prefix for a link to target, as
// soon as it appears (delay "0") or later ("LOW-HIGH": each time at random
// between so many microseconds).
class Swapper {
 public:
  Swapper(const std::string& dir, const std::string& prefix, const std::string& target,
          const std::string& delay, std::optional<uid_t> as);
  ~Swapper();
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  // Whether it watches.
  bool ready() const { return ready_; }
  // Its lines so far: "ready", then "swapped NAME" or "missed NAME: WHY".
  const std::string& Report();

 private:
  bool ReadUntil(const std::string& text, int timeout_ms);

  pid_t pid_ = -1;
  int out_ = -1;
  bool ready_ = false;
  std::string report_;
};

// The one child of a process, once it has one (within 5 s); -1 when none
// came.
pid_t ChildOf(pid_t parent);

// How often word occurs in text.
int Count(const std::string& text, const std::string& word);

// --- Another user -----------------------------------------------------------

// Two users that tests run as, each with a group of its own number.
inline constexpr uid_t kUserA = 61001;
inline constexpr uid_t kUserB = 61002;

// Runs can change user only as root, with setpriv.
bool CanChangeUser();
// The run as uid (its own group, no other), through setpriv.
Options AsUser(uid_t uid, const Options& given);
// The wrapper and a program beside it copied into dir/bin, where another
// user may run them (the build tree may lie in a directory that only its
// owner can enter; dir itself must be open to others). The program is the
// built one, or, given a body, a sh script that stands in for it. Returns
// the wrapper's path.
std::string WrapperForAnyUser(const TempDir& dir, const std::string& program_body = "");

// Every entry under dir, depth first, one line each: its path from dir, its
// inode, mode, owner, group and size, and the bytes of a regular file or a
// link's target.
std::vector<std::string> Snapshot(const std::string& dir);

// The calls that name a file (open, stat, chdir, unlink, rmdir, rename and
// the like), fchdir and the calls that make and start processes, of a piped
// run and of every process it starts, as strace -f records them, one line
// each; result gets the run's own end. Nothing where strace is not
// installed.
std::optional<std::vector<std::string>> TracedFileCalls(const Options& options,
                                                        Result* result);

// The lines of calls that name, by its path, the directory dir or anything
// in it: a path that begins with it (a call relative to a descriptor or to
// the current directory names no such path).
std::vector<std::string> CallsByPathInside(const std::vector<std::string>& calls,
                                           const std::string& dir);

// Terminal settings compared field by field.
bool SameSettings(const termios& a, const termios& b);

// Whether the kernel lets a process type into its own terminal (TIOCSTI),
// as the program gives back the keys it leaves unread: Linux allows it
// while dev.tty.legacy_tiocsti is 1 (an older kernel has no such setting),
// and to a process with CAP_SYS_ADMIN whatever the setting.
bool KernelAllowsTiocsti();
// The line that a test prints when it shows that the keys are lost.
std::string TiocstiNote();

// --- Writing the runs of a test ---------------------------------------------

using Env = std::map<std::string, std::string>;

// A UTF-8 text as the host passes it in an argument or a variable.
using test::Utf8;

// A run with dir as HOME and as the working directory: the default
// environment with the variables of extra over it, and the arguments given.
Options OptionsIn(const TempDir& dir, std::vector<std::string> args = {},
                  const Env& extra = {});

// No variables beyond the default environment.
Env NoEnv(const TempDir&);

// Test names from the cases' own labels.
struct ByLabel {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
    return param_info.param.label;
  }
};

// The run ended by itself, with status 0 and nothing on standard error.
void ExpectCleanEnd(const Result& result);

// The location line that ends a stop report and the untrapped-error report,
// as a regular expression.
std::string LocationPattern();

// A clean end whose output is before, the trap's line for number and the
// stop report, nothing after it.
void ExpectStop(const Result& result, const std::string& before, int number);

}  // namespace zukira::e2e
