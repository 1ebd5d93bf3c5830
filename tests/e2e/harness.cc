/*
 * Runs programs as child processes for the tests and reports how they ended, either over pipes in
 * one call or inside a pseudo-terminal that the test drives step by step. RunPiped feeds the
 * input, collects both outputs and reaps the child before it returns. A PtySession lives alongside
 * its child: its methods add what the child writes to one growing screen text, search that text,
 * and store the result once the child is reaped. The other helpers prepare directories and
 * wrappers, run a swapper process in the background, pick lines out of strace logs and compare
 * results.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>

#include "support/texts.h"

namespace zukira::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> EnvEntries(const std::map<std::string, std::string>& env) {
  std::vector<std::string> entries;
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  return entries;
}

// The pointers lead into the given strings, which must outlive the array and stay unchanged while
// it is in use. The null at the end is what execve takes as the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// For the child side of a fork. A failure shows up as an exit status, 126 for the working
// directory and 127 for the exec; _exit leaves the buffers and exit handlers copied from the test
// process alone.
[[noreturn]] void ExecChild(const Options& options) {
  // Ignored signals and the signal mask survive execve. RunPiped makes the test process ignore
  // SIGPIPE, and without this reset later children would ignore it too.
  DefaultSignals();
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  std::vector<std::string> argv = {options.program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = EnvEntries(options.env);
  auto argp = Pointers(argv);
  auto envp = Pointers(env);
  execve(options.program.c_str(), argp.data(), envp.data());
  _exit(127);
}

void FillResult(Result& result, int status, const rusage& usage) {
  result.exited = WIFEXITED(status);
  // A child that a signal ended has no exit status; -1 cannot be confused with a real one, which
  // lies between 0 and 255.
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.max_rss_kb = usage.ru_maxrss;
  // User and system time together: 1 s and 200000 µs of user time with 0 s and 50000 µs of system
  // time give 1.25.
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, since poll takes a negative timeout as "wait for ever".
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

void DefaultSignals() {
  for (int number = 1; number < NSIG; ++number) {
    // The system refuses to change the handling of these two.
    if (number != SIGKILL && number != SIGSTOP) signal(number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zukira-test-XXXXXX").string();
  // mkdtemp writes the real name over the X's in the string itself, so pattern is the finished
  // path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Undo permission changes a test made, so that everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory when it is advanced, so the permissions are back before it
    // tries to read what is inside.
    if (it->is_directory(ignored)) chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  // Plain joining of text: a name that starts with "/" still lands below the directory, where
  // std::filesystem::path would let it replace the whole path.
  return path_ + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string path = *this / name;
  // The name may hold directories that do not exist yet, as in "work/memo.txt".
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string TempDir::Mkdir(std::string_view name) const {
  std::string path = *this / name;
  std::filesystem::create_directories(path);
  return path;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // Reads to the end instead of asking for the size first, which also suits the files in /proc,
  // whose size is given as 0. An empty file gives an empty string, a file that cannot be opened
  // gives no value.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string SweepStamp() { return ".zukira-swept-" + std::to_string(geteuid()); }

// Names in a directory apart from sweep stamps, whichever user's number these carry. A directory
// that cannot be opened gives an empty list; sorting makes the result independent of the
// directory's own order.
std::vector<std::string> LeftIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(".zukira-swept-")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> BaseEnv(const std::string& home) {
  return {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}, {"HOME", home}};
}

// Looks in fixed directories and not in the PATH of the test process.
std::optional<std::string> FindHostProgram(std::string_view name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/" + std::string(name);
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

std::string WrapperBeside(const TempDir& dir, std::string_view name,
                          const std::string& program_body, bool catalogs) {
  std::string bin = dir.Mkdir(name);
  // copy_file throws if the target exists, so each name can be used once in a given directory.
  std::filesystem::copy_file(ZUKIRA_WRAPPER, bin + "/zukira-run");
  chmod((bin + "/zukira-run").c_str(), 0755);
  std::string program = dir.Write(std::string(name) + "/zukira", "#!/bin/sh\n" + program_body);
  chmod(program.c_str(), 0755);
  // The catalogs: the locale directory of the build tree, above ja/.
  std::filesystem::path build_catalogs = std::filesystem::path(ZUKIRA_JA_CATALOG)
                                       .parent_path()
                                       .parent_path()
                                       .parent_path();
  if (catalogs) std::filesystem::create_directory_symlink(build_catalogs, bin + "/locale");
  return bin + "/zukira-run";
}

std::string ProgramWithComspec(const std::string& interpreter) {
  // The shell sets COMSPEC for the program alone, and exec puts the program in the shell's place,
  // so that its exit status and signals are its own. The interpreter stands in single quotes and
  // therefore must not contain one.
  return "COMSPEC='" + interpreter + "' exec '" ZUKIRA_PROGRAM "' \"$@\"\n";
}

// Works on a copy of the options, as a measured run changes the program and its arguments. One
// deadline covers the whole exchange of input and output, after which the child is killed and the
// result marked as timed out.
Result RunPiped(const Options& given) {
  Options options = given;
  std::string peak_file;
  // The measuring program gets the real program as its arguments and leaves its figure in a
  // temporary file, which replaces the figure from wait4 at the end.
  if (options.measure_peak) {
    char name[] = "/tmp/zukira-peak-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    peak_file = name;
    std::vector<std::string> args = {"-o", peak_file, options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.program = ZUKIRA_PEAK;
    options.args = args;
  }
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  bool out_open = true;
  if (options.stdout_unread) {
    // Closed before the fork, so that no process holds the reading end and the child's first write
    // to standard output fails or raises SIGPIPE.
    close(out[0]);
    out_open = false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (options.stdin_closed) {
      close(0);
    } else if (options.stdin_null) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    } else {
      dup2(in[0], 0);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1], or it would hold its own standard input open and never see
    // its end. out[0] is passed over if it was closed before the fork.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd != out[0] || out_open) close(fd);
    }
    ExecChild(options);
  }
  // With these copies left open in the parent, the reads below would not see the end of the
  // child's output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Standard input is written whole, then closed: small inputs fit the pipe.
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  // A blocking write could stall here on a full pipe while the child is itself stuck writing
  // output that nobody reads.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  Result result;
  auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
  bool err_open = true, in_open = true;
  if (options.stdin_bytes.empty()) {
    close(in[1]);
    in_open = false;
  }
  // Ends when both outputs are closed, not when the child exits: a descendant that still holds one
  // of them keeps the loop going until the deadline. Input that is still unwritten does not.
  while (out_open || err_open) {
    pollfd fds[3];
    nfds_t n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in_open) fds[n++] = {in[1], POLLOUT, 0};
    int r = poll(fds, n, RemainingMs(deadline));
    if (r == 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      // Any event counts, a hangup too: the read then returns 0 and closes that side. When poll
      // itself fails, revents stays 0 and the loop goes round again.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = write(in[1], options.stdin_bytes.data() + written, options.stdin_bytes.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A child that exits or closes its input early makes the write fail; the feeding then
        // stops, and the run goes on without an error.
        if (w < 0 || written == options.stdin_bytes.size()) {
          close(in[1]);
          in_open = false;
        }
        continue;
      }
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      bool is_out = fds[i].fd == out[0];
      if (got > 0) {
        (is_out ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      } else {
        (is_out ? out_open : err_open) = false;
      }
    }
  }
  if (in_open) close(in[1]);
  if (!options.stdout_unread) close(out[0]);
  close(err[0]);
  int status = 0;
  rusage usage{};
  // Repeated when a signal interrupts it, since the child must be reaped for its status and usage
  // to be known.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  FillResult(result, status, usage);
  if (!peak_file.empty()) {
    if (auto figure = ReadFile(peak_file)) result.max_rss_kb = std::atol(figure->c_str());
    unlink(peak_file.c_str());
  }
  return result;
}

// Starts the program on a pseudo-terminal of 25 rows and 80 columns. The parent keeps the slave
// side open too: the settings and the unread input can then still be examined after the child has
// ended.
PtySession::PtySession(const Options& options, bool answer_cursor_query)
    : answer_cursor_(answer_cursor_query) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  // Taken before the fork, so the child cannot have changed anything yet.
  tcgetattr(slave_, &before_);
  pid_ = fork();
  if (pid_ == 0) {
    // A session leader without a terminal is what TIOCSCTTY requires. Once the terminal is the
    // controlling one, a typed CTRL+C can become a signal for the child.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    close(slave_);
    ExecChild(options);
  }
}

PtySession::~PtySession() {
  // With a result stored the child has been reaped, and its number may by now belong to another
  // process.
  if (!result_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::AnswerCursorQueryWith(std::string answer) {
  answer_cursor_ = true;
  cursor_answer_ = std::move(answer);
}

// Waits once and reads once, up to 4096 bytes; returning without new text is normal, and callers
// loop around it.
void PtySession::Collect(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return;
  std::string_view bytes(buffer, static_cast<std::size_t>(got));
  screen_.append(bytes);
  // This sequence asks a terminal for the cursor's position. No real terminal is attached, so the
  // session has to send the reply itself.
  if (answer_cursor_ && bytes.find("\x1b[6n") != std::string_view::npos) {
    Send(cursor_answer_);
  }
}

// Searches the whole screen text since the start, so a text that has appeared before is found at
// once. The end of the child does not cut the wait short.
bool PtySession::WaitFor(std::string_view text, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (screen_.find(text) == std::string::npos) {
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    Collect(left);
  }
  return true;
}

// Collects instead of sleeping, so that cursor queries are answered meanwhile and the child does
// not block on a full terminal buffer.
void PtySession::Pause(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (RemainingMs(deadline) > 0) Collect(RemainingMs(deadline));
}

void PtySession::Send(std::string_view bytes) {
  ssize_t ignored = write(master_, bytes.data(), bytes.size());
  (void)ignored;
}

void PtySession::AnswerClosingPrompt(int timeout_ms) {
  // The prompt's text, without the line ends around it.
  std::string prompt = test::Readable(test::ClosingPrompt());
  // Cuts two characters off each end: a prompt of 30 characters keeps the 26 from index 2 on.
  prompt = prompt.substr(2, prompt.size() - 4);
  // The prompt counts as answered when its last appearance on the screen is directly followed by a
  // line end.
  auto answered = [&] {
    std::size_t at = screen_.rfind(prompt);
    return at != std::string::npos && screen_.compare(at + prompt.size(), 2, "\r\n") == 0;
  };
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Running() && !answered() && RemainingMs(deadline) > 0) {
    // Sent again every 200 ms while no line end shows, so that one key without effect does not
    // hold up the test.
    Send("k");
    auto next = Clock::now() + std::chrono::milliseconds(200);
    while (Running() && !answered() && RemainingMs(next) > 0) {
      // Short slices bring the loop back to Running, so the child's end is noticed within about 20
      // ms.
      Collect(std::min(20, RemainingMs(next)));
    }
  }
}

void PtySession::Signal(int signal_number) { kill(pid_, signal_number); }

// Lets a test hold a signal back until the program has its handler in place; before that, the
// default action of most signals would end the program. The mask is read before the deadline is
// checked, so it is looked at once even with a timeout of 0.
bool PtySession::WaitUntilCatching(int signal_number, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  const std::string status_file = "/proc/" + std::to_string(pid_) + "/status";
  while (true) {
    // SigCgt: the caught signals, a mask in hexadecimal, signal n at bit n - 1.
    const std::string status = ReadFile(status_file).value_or("");
    // The label has 7 characters, and strtoull skips the blank after it. For SIGINT, number 2, a
    // mask of 0000000000000002 shifted right by 1 leaves the lowest bit set.
    const std::size_t at = status.find("SigCgt:");
    if (at != std::string::npos &&
        (std::strtoull(status.c_str() + at + 7, nullptr, 16) >> (signal_number - 1) & 1) != 0) {
      return true;
    }
    if (RemainingMs(deadline) == 0) return false;
    Collect(std::min(5, RemainingMs(deadline)));
  }
}

// Not a mere query: the call that finds the child ended also reaps it and stores the result, and
// from then on the answer is false without another wait.
bool PtySession::Running() {
  if (result_) return false;
  int status = 0;
  rusage usage{};
  pid_t r = wait4(pid_, &status, WNOHANG, &usage);
  if (r == pid_) {
    Result result;
    result.out = screen_;
    FillResult(result, status, usage);
    result_ = result;
    return false;
  }
  return true;
}

Result PtySession::Wait(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Running()) {
    if (RemainingMs(deadline) == 0) {
      // Past the deadline the child is killed and reaped here, so result_ holds a value on every
      // way out of the loop.
      kill(pid_, SIGKILL);
      int status = 0;
      rusage usage{};
      wait4(pid_, &status, 0, &usage);
      Result result;
      FillResult(result, status, usage);
      result.timed_out = true;
      result_ = result;
      break;
    }
    Collect(20);
  }
  // Whatever is still on its way to the screen.
  pollfd p{master_, POLLIN, 0};
  // The child's last output can still be in the terminal after it has been reaped. Reading goes on
  // until 50 ms pass without any.
  while (poll(&p, 1, 50) > 0) {
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    screen_.append(buffer, static_cast<std::size_t>(got));
  }
  // Set again because the text stored when the child was reaped lacks what was read just now.
  result_->out = screen_;
  return *result_;
}

// Returns the typed bytes that the program left in the terminal's input queue, and takes them out
// of it.
std::string PtySession::UnreadInput() {
  termios settings{};
  tcgetattr(slave_, &settings);
  termios at_once = settings;
  // In canonical mode a read would hand out finished lines only. With VMIN and VTIME at 0 it
  // returns 0 at once when the queue is empty, which ends the loop.
  at_once.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  at_once.c_cc[VMIN] = 0;
  at_once.c_cc[VTIME] = 0;
  // TCSANOW leaves the queue alone; TCSAFLUSH would throw away the very bytes that are wanted.
  tcsetattr(slave_, TCSANOW, &at_once);
  std::string bytes;
  char buffer[256];
  ssize_t got;
  while ((got = read(slave_, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  // Puts the settings back, so that a later Now still shows what the program left.
  tcsetattr(slave_, TCSANOW, &settings);
  return bytes;
}

termios PtySession::Now() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

// Starts the swapper and waits up to 5 seconds for its "ready" line; ready_ records whether it
// came.
Swapper::Swapper(const std::string& dir, const std::string& prefix, const std::string& target,
                 const std::string& delay, std::optional<uid_t> as) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    DefaultSignals();
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    // setpriv changes the user, drops the extra groups and then executes the swapper in its own
    // place, so pid_ is the swapper either way.
    if (as) {
      std::string uid = "--reuid=" + std::to_string(*as);
      std::string gid = "--regid=" + std::to_string(*as);
      execl("/usr/bin/setpriv", "setpriv", uid.c_str(), gid.c_str(), "--clear-groups",
            ZUKIRA_SWAPPER, dir.c_str(), prefix.c_str(), target.c_str(), delay.c_str(),
            static_cast<char*>(nullptr));
    } else {
      execl(ZUKIRA_SWAPPER, ZUKIRA_SWAPPER, dir.c_str(), prefix.c_str(), target.c_str(),
            delay.c_str(), static_cast<char*>(nullptr));
    }
    // Reached when the exec failed. The pipe closes with the child, so ReadUntil gives up then and
    // does not use its full time.
    _exit(127);
  }
  close(out[1]);
  out_ = out[0];
  ready_ = ReadUntil("ready\n", 5000);
}

Swapper::~Swapper() {
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  close(out_);
}

const std::string& Swapper::Report() {
  // No text and no time: takes in what is already waiting in the pipe and does not block.
  ReadUntil("", 0);
  return report_;
}

// With a text, true means that it was found, and a timeout is false. Without one, there is nothing
// to find: it reads until the time is up, and then the timeout is the success. The end of the pipe
// is false in both cases.
bool Swapper::ReadUntil(const std::string& text, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (text.empty() || report_.find(text) == std::string::npos) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, RemainingMs(deadline)) <= 0) return text.empty();
    char buffer[4096];
    ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    report_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

pid_t ChildOf(pid_t parent) {
  const std::string path = "/proc/" + std::to_string(parent) + "/task/" +
                           std::to_string(parent) + "/children";
  // Up to 500 tries 10 ms apart, so about 5 seconds, for a child that may not have been started
  // yet. The file lists numbers with spaces between them, and atol stops after the first.
  for (int i = 0; i < 500; ++i) {
    const std::string children = ReadFile(path).value_or("");
    if (!children.empty()) return static_cast<pid_t>(std::atol(children.c_str()));
    poll(nullptr, 0, 10);
  }
  return -1;
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  // Goes on one character after each match, so overlapping ones count: "aa" is in "aaa" twice.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

bool CanChangeUser() { return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0; }

// Puts setpriv in front of the program, which becomes an argument. setpriv executes it in its own
// place, so the exit status is still the program's. Changing the user needs what CanChangeUser
// checks.
Options AsUser(uid_t uid, const Options& given) {
  Options options = given;
  std::vector<std::string> args = {"--reuid=" + std::to_string(uid),
                                   "--regid=" + std::to_string(uid), "--clear-groups",
                                   options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  options.program = "/usr/bin/setpriv";
  options.args = args;
  return options;
}

std::string WrapperForAnyUser(const TempDir& dir, const std::string& program_body) {
  std::string bin = dir.Mkdir("bin");
  // Set explicitly, since the umask may have withheld the bits that let other users in.
  chmod(bin.c_str(), 0755);
  std::filesystem::copy_file(ZUKIRA_WRAPPER, bin + "/zukira-run",
                             std::filesystem::copy_options::overwrite_existing);
  // An empty body means the real program, copied beside the wrapper; otherwise a shell script with
  // that body takes its name. Existing copies are overwritten, so a directory can be set up again.
  if (program_body.empty()) {
    std::filesystem::copy_file(ZUKIRA_PROGRAM, bin + "/zukira",
                               std::filesystem::copy_options::overwrite_existing);
  } else {
    dir.Write("bin/zukira", "#!/bin/sh\n" + program_body);
  }
  chmod((bin + "/zukira-run").c_str(), 0755);
  chmod((bin + "/zukira").c_str(), 0755);
  return bin + "/zukira-run";
}

// One line for each entry, with inode, mode, owner, size and content, so that two snapshots can be
// compared as lists. A file replaced by an equal one still differs by its inode, while times are
// left out and do not count as a change.
std::vector<std::string> Snapshot(const std::string& dir) {
  std::vector<std::string> entries;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    struct stat st {};
    // lstat describes a link itself and not what it points to.
    lstat(it->path().c_str(), &st);
    std::string line = it->path().lexically_relative(dir).string() + " " +
                       std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " " +
                       std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
                       std::to_string(st.st_size);
    if (S_ISREG(st.st_mode)) line += " " + ReadFile(it->path().string()).value_or("?");
    if (S_ISLNK(st.st_mode)) line += " -> " + std::filesystem::read_symlink(it->path()).string();
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// No value means that the trace could not be taken, for want of strace or of a temporary file; an
// empty list is a trace without calls.
std::optional<std::vector<std::string>> TracedFileCalls(const Options& given,
                                                        Result* result) {
  std::optional<std::string> strace = FindHostProgram("strace");
  if (!strace) return std::nullopt;
  char name[] = "/tmp/zukira-trace-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return std::nullopt;
  close(fd);
  Options options = given;
  // -f follows child processes and puts the process number at the start of each line, on which
  // WithoutProcessesOf relies; -s raises the length at which strace cuts strings off.
  std::vector<std::string> args = {"-f", "-qq", "-s", "4096", "-o", name,
                                   "-e", "trace=%file,%process,fchdir", options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  options.program = *strace;
  options.args = std::move(args);
  // The leak check of a sanitizer build cannot run under a tracer.
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  Result run = RunPiped(options);
  if (result != nullptr) *result = run;
  std::vector<std::string> lines;
  std::ifstream trace(name);
  for (std::string line; std::getline(trace, line);) lines.push_back(line);
  unlink(name);
  return lines;
}

std::vector<std::string> CallsByPathInside(const std::vector<std::string>& calls,
                                           const std::string& dir) {
  std::vector<std::string> inside;
  for (const std::string& line : calls) {
    for (std::size_t quote = line.find('"'); quote != std::string::npos;) {
      std::size_t end = line.find('"', quote + 1);
      if (end == std::string::npos) break;
      std::string_view path(line.data() + quote + 1, end - quote - 1);
      // The slash keeps neighbours out: for /tmp/a, the path /tmp/a/x is inside and /tmp/ab is
      // not. A path that starts with dir without being equal to it is longer, so the index is
      // valid.
      if (path == dir || (path.starts_with(dir) && path[dir.size()] == '/')) {
        inside.push_back(line);
        break;
      }
      // Steps from the closing quote to the next opening one, so that the text between two strings
      // is not taken for a path.
      quote = line.find('"', end + 1);
    }
  }
  return inside;
}

// Drops every line of a process that executed something matching what, those before its execve
// included, and the lines of all its descendants.
std::vector<std::string> WithoutProcessesOf(const std::vector<std::string>& calls,
                                            const std::string& what) {
  auto pid_of = [](const std::string& line) { return std::atol(line.c_str()); };
  std::map<long, long> parent;
  std::set<long> left_out;
  for (const std::string& line : calls) {
    const long pid = pid_of(line);
    if (line.find(" execve(") != std::string::npos && line.find(what) != std::string::npos) {
      left_out.insert(pid);
    }
    if (line.find("clone") == std::string::npos && line.find("fork") == std::string::npos) {
      continue;
    }
    // The last "= " comes before the return value, past those in the arguments: "12
    // clone(flags=SIGCHLD) = 34" makes 34 a child of 12. A failed call returns -1 and is not
    // recorded.
    std::size_t equals = line.rfind("= ");
    if (equals == std::string::npos) continue;
    const long child = std::atol(line.c_str() + equals + 2);
    if (child > 0) parent[child] = pid;
  }
  // Every process whose parent is left out is left out too.
  for (bool more = true; more;) {
    more = false;
    // The map is ordered by process number, not by descent, so one pass may not do. With 3 left
    // out, 9 a child of 3 and 5 a child of 9, the first pass adds 9 and the second adds 5.
    for (const auto& [child, of] : parent) {
      if (left_out.count(of) > 0 && left_out.insert(child).second) more = true;
    }
  }
  std::vector<std::string> kept;
  for (const std::string& line : calls) {
    if (left_out.count(pid_of(line)) == 0) kept.push_back(line);
  }
  return kept;
}

// Finds the first mkdir call whose last path component starts with the prefix, and also returns
// its index, from which a caller can look at the calls around it.
std::optional<Made> MadeDirectory(const std::vector<std::string>& calls, const std::string& place,
                                  std::string_view prefix) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string& line = calls[i];
    if (line.find(" mkdir(") == std::string::npos && line.find(" mkdirat(") == std::string::npos) {
      continue;
    }
    std::size_t open = line.find('"');
    std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) continue;
    std::string path = line.substr(open + 1, close - open - 1);
    // The call may name the directory by a relative path, so just the last component is kept and
    // joined to place. Without a slash, rfind gives npos, and adding 1 makes it 0: the whole path
    // is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.starts_with(prefix)) return Made{place + "/" + name, i};
  }
  return std::nullopt;
}

bool SameSettings(const termios& a, const termios& b) {
  // Compares the flags and control characters one by one; a memcmp of the whole struct would bring
  // in padding and fields that are not meant here.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool KernelAllowsTiocsti() {
  std::optional<std::string> legacy = ReadFile("/proc/sys/dev/tty/legacy_tiocsti");
  // A kernel without this switch has no such restriction, so a missing file counts as allowed.
  if (!legacy || legacy->starts_with("1")) return true;
  // CapEff in /proc/self/status, in hexadecimal; CAP_SYS_ADMIN is bit 21.
  std::string status = ReadFile("/proc/self/status").value_or("");
  std::size_t at = status.find("CapEff:");
  if (at == std::string::npos) return false;
  unsigned long long caps = std::strtoull(status.c_str() + at + 7, nullptr, 16);
  return (caps >> 21 & 1) != 0;
}

std::string TiocstiNote() {
  return "note: this kernel does not allow TIOCSTI (dev.tty.legacy_tiocsti is 0 and the "
         "test has no CAP_SYS_ADMIN): the keys are lost, as the manual page says; the test "
         "shows that instead of their return\n";
}

Options OptionsIn(const TempDir& dir, std::vector<std::string> args, const Env& extra) {
  Options options;
  options.env = BaseEnv(dir.path());
  // Assigned after the base environment, so an extra entry wins over one of the same name, such as
  // HOME or LANG.
  for (const auto& [name, value] : extra) options.env[name] = value;
  options.cwd = dir.path();
  options.args = std::move(args);
  return options;
}

Env NoEnv(const TempDir&) { return {}; }

void ExpectCleanEnd(const Result& result) {
  // EXPECT and not ASSERT, so that one failing run shows its status and its error output together.
  EXPECT_FALSE(result.timed_out);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// The module name and address vary, so just their form is fixed: eight characters that are not
// line ends, then two groups of four uppercase hexadecimal digits.
std::string LocationPattern() {
  return "line=0  module=[^\r\n]{8} at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

void ExpectStop(const Result& result, const std::string& before, int number) {
  ExpectCleanEnd(result);
  std::string head = before + test::TrapLine(number) + test::StopReportHead();
  // Must be an ASSERT: with output shorter than head, the substr below would throw.
  ASSERT_EQ(result.out.substr(0, head.size()), head) << test::Readable(result.out);
  // regex_match has to cover the whole rest, so nothing may follow the location line.
  EXPECT_TRUE(std::regex_match(result.out.substr(head.size()), std::regex(LocationPattern())))
      << test::Readable(result.out);
}

}  // namespace zukira::e2e
