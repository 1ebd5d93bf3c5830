// The start on the host: standard streams that are closed when the program
// starts are opened on /dev/null before anything else, so descriptors 0 to 2
// are never the program's own, and a closed standard input is end of input;
// the break signals have their handlers before that, as the program loads.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::DirectoryReport;
using test::MissingNameRefusal;
using test::NotFoundReport;
using test::Readable;
using test::StartRefusal;

// The program started by sh with some of its standard streams closed.
Options WithClosed(const TempDir& dir, const std::string& closed,
                   std::vector<std::string> args) {
  Options options = OptionsIn(dir);
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" \"$@\" " + closed, ZUKIRA_PROGRAM};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.timeout_ms = 5000;
  return options;
}

TEST(StartClosedStreams, ClosedStandardInputEndsEveryKeyWaitAtOnce) {
  // Each shows its whole text, its wait ended by the end of input, and ends.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool with_config_directory;
    std::string (*after_banner)(const std::string& config_directory);
  };
  const std::vector<Case> cases = {
      {"the start refusal", {}, false, [](const std::string&) { return StartRefusal(); }},
      {"the missing name", {"/BAT"}, false,
       [](const std::string&) { return MissingNameRefusal(); }},
      {"no configuration file", {"memo.txt /BAT"}, true,
       [](const std::string& config_directory) {
         return DirectoryReport(config_directory) + NotFoundReport();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    Options options = WithClosed(dir, "<&-", c.args);
    std::string config_directory;
    if (c.with_config_directory) options.env["ZUKIRA"] = config_directory = dir.Mkdir("empty");
    Result result = RunPiped(options);
    ExpectCleanEnd(result);
    EXPECT_EQ(result.out, BannerLine() + c.after_banner(config_directory))
        << Readable(result.out);
  }
}

TEST(StartClosedStreams, ClosedDescriptorsAreDevNullForTheProgramAndItsChild) {
  struct Case {
    std::string closed;  // the redirections of sh
    bool is_closed[3];   // descriptors 0, 1 and 2
  };
  const std::vector<Case> cases = {
      {"<&-", {true, false, false}},
      {">&-", {false, true, false}},
      {"2>&-", {false, false, true}},
      {"<&- >&- 2>&-", {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    TempDir dir;
    // A host interpreter that writes down what its descriptors 0 to 2 are:
    // the program's own, handed over.
    std::string seen = dir / "seen";
    std::string interpreter = dir.Write(
        "interp.sh",
        "#!/bin/sh\n"
        "a=$(readlink /proc/$$/fd/0); b=$(readlink /proc/$$/fd/1); c=$(readlink /proc/$$/fd/2)\n"
        "printf '%s\\n' \"$a\" \"$b\" \"$c\" > '" + seen + "'\n");
    chmod(interpreter.c_str(), 0755);
    dir.Write("cfg/ZUKIRA.CFG", "!OTHER!,true\r\n");
    Options options = WithClosed(dir, c.closed, {"memo.txt /BAT"});
    options.env["ZUKIRA"] = dir / "cfg";
    options.env["COMSPEC"] = interpreter;
    Result result = RunPiped(options);
    ExpectCleanEnd(result);
    auto lines = ReadFile(seen);
    ASSERT_TRUE(lines.has_value()) << Readable(result.out);
    std::string want;
    for (int fd = 0; fd <= 2; ++fd) {
      // Open ones are the test's pipes (standard input a pipe too).
      want += c.is_closed[fd] ? "/dev/null\n" : "pipe\n";
    }
    EXPECT_EQ(std::regex_replace(*lines, std::regex("pipe:\\[[0-9]+\\]"), "pipe"), want);
  }
}

// The handlers of the break signals are in place before the program does
// anything of its own: before the first allocation grows the heap (the
// C++ runtime's and the program's own texts are made before main runs).
TEST(StartOrder, BreakSignalsAreHandledBeforeTheHeapFirstGrows) {
  std::optional<std::string> strace = FindHostProgram("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed: the start order is not checked";
  TempDir dir;
  std::string trace = dir / "trace";
  Options options = OptionsIn(dir);
  options.program = *strace;
  options.args = {"-o", trace, "-e", "trace=rt_sigaction,brk", ZUKIRA_PROGRAM, "memo.txt /BAT"};
  options.env["ZUKIRA"] = dir.Mkdir("cfg");
  options.stdin_null = true;
  Result result = RunPiped(options);
  auto lines = ReadFile(trace);
  if (!result.exited || result.status != 0 || !lines || lines->empty()) {
    GTEST_SKIP() << "strace cannot trace here: " << result.err;
  }
  // Line numbers of the trace: where each break signal gets a handler of
  // the program's own, and where brk first moves the end of the heap.
  std::map<std::string, std::size_t> handled;
  std::optional<std::size_t> grown;
  std::istringstream in(*lines);
  std::string line;
  const std::regex handler("^rt_sigaction\\((SIG[A-Z]+), \\{sa_handler=0x");
  for (std::size_t n = 0; std::getline(in, line); ++n) {
    std::smatch m;
    if (std::regex_search(line, m, handler)) handled.try_emplace(m[1].str(), n);
    if (!grown && line.starts_with("brk(0x")) grown = n;
  }
  if (!grown) GTEST_SKIP() << "the heap of this build does not grow through brk";
  for (std::string signal : {"SIGTERM", "SIGHUP", "SIGINT", "SIGQUIT"}) {
    ASSERT_TRUE(handled.contains(signal)) << signal << " never handled:\n" << *lines;
    EXPECT_LT(handled[signal], *grown) << signal << " handled after the heap grew:\n" << *lines;
  }
}

}  // namespace
}  // namespace zukira::e2e
