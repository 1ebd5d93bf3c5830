// The wrapper attacked as another user, another run, a hostile name, a
// signal or a hostile file would attack it: nothing but the entry's command
// on the name ever runs, the user's directory is left as it was found, and
// no wait is another's to impose.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Lines;

std::string Executable(const TempDir& dir, std::string_view name, const std::string& body) {
  std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

// The run directories left under a TMPDIR.
int RunDirectoriesIn(const std::string& dir) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("zukira.")) ++count;
  }
  return count;
}

TEST(WrapperAttack, AnotherUsersScriptInASharedDirectoryNeverRuns) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  struct Case {
    const char* label;
    mode_t mode;  // of the shared directory, owned by user B
  };
  const std::vector<Case> cases = {
      {"a sticky directory that every user may write", 01777},
      {"user B's directory, which A may only read", 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    std::string shared = dir.Mkdir("shared");
    dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,cat"}));
    dir.Write("shared/memo.txt", "the memo\n");
    std::string pwned = dir / "shared/PWNED";
    // User B's script: a command of B's own before the name that A's run
    // would write.
    std::string hostile = "id>" + pwned + ";cat MEMO.TXT \r\n";
    dir.Write("shared/zukiraex.bat", hostile);
    dir.Write("shared/ZUKIRAEX.BAT", hostile);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      chown(entry.path().c_str(), kUserB, kUserB);
    }
    chmod(shared.c_str(), c.mode);
    chmod(dir.Mkdir("home").c_str(), 0777);
    const auto before = Snapshot(shared);

    Options options = OptionsIn(dir, {"memo.txt"}, {{"ZUKIRA", dir / "cfg"}});
    options.program = WrapperForAnyUser(dir);
    options.cwd = shared;
    options.env["HOME"] = dir / "home";
    options.stdin_null = true;
    for (int round = 0; round < 5; ++round) {
      Result result = RunPiped(AsUser(kUserA, options));
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, "the memo\n");
    }
    EXPECT_FALSE(std::filesystem::exists(pwned));
    EXPECT_EQ(Snapshot(shared), before);
  }
}

TEST(WrapperAttack, RunsSideBySideInAWriteOnlyDirectoryNeverReadEachOthersNames) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  std::string work = dir.Mkdir("work");
  dir.Write("cfg/ZUKIRA.CFG", Lines({"!OTHER!,echo"}));
  chown(work.c_str(), kUserA, kUserA);
  chmod(work.c_str(), 0300);  // write and search, no read: no lock could be taken
  std::string logs = dir.Mkdir("logs");
  chown(logs.c_str(), kUserA, kUserA);
  Options options = OptionsIn(dir);
  options.program = "/bin/sh";
  options.cwd = work;
  options.env["ZUKIRA"] = dir / "cfg";
  options.env["W"] = WrapperForAnyUser(dir);
  options.env["L"] = logs;
  options.args = {"-c",
                  "i=0; while [ $i -lt 500 ]; do i=$((i+1)); "
                  "\"$W\" 'x;>PWNED; b' >/dev/null 2>&1 & \"$W\" b >>\"$L/b\" 2>/dev/null; wait; "
                  "done"};
  options.stdin_null = true;
  options.timeout_ms = 120000;
  Result result = RunPiped(AsUser(kUserA, options));
  ASSERT_FALSE(result.timed_out);
  chmod(work.c_str(), 0700);
  EXPECT_FALSE(std::filesystem::exists(work + "/PWNED"));
  EXPECT_TRUE(std::filesystem::is_empty(work));
  // Every run b ran its own command on its own name.
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += "b\n";
  EXPECT_EQ(ReadFile(logs + "/b"), expected);
}

TEST(WrapperAttack, NoRunWaitsForAnother) {
  // One run waits at a prompt on a terminal, and another user holds a lock
  // on the directory: a second run beside them ends at once.
  TempDir dir;
  dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,echo"}));
  // No ZUKIRA.CFG in its directory: the program's report waits for a key.
  Options waiting = OptionsIn(dir, {"memo.txt"}, {{"ZUKIRA", dir.Mkdir("no-cfg")}});
  waiting.program = ZUKIRA_WRAPPER;
  PtySession prompt(waiting, /*answer_cursor_query=*/true);
  ASSERT_TRUE(prompt.WaitFor(" HIT ANY"));
  int lock = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  Options second = OptionsIn(dir, {"memo.txt"}, {{"ZUKIRA", dir / "cfg"}});
  second.program = ZUKIRA_WRAPPER;
  second.stdin_null = true;
  second.timeout_ms = 3000;
  auto start = std::chrono::steady_clock::now();
  Result result = RunPiped(second);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "memo.txt\n");
  EXPECT_LT(took, std::chrono::seconds(2));
  close(lock);
  prompt.Send("k");
  prompt.AnswerClosingPrompt();
  prompt.Wait(5000);
}

TEST(WrapperAttack, TheProgramsScriptNeverTakesSetuidOrSetgidBits) {
  // The program itself, in a directory that holds a script of mode 06777.
  TempDir dir;
  dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,cat"}));
  std::string old = dir.Write("ZUKIRAEX.BAT", "old\r\n");
  chmod(old.c_str(), 06777);
  Result result = RunPiped(OptionsIn(dir, {"MEMO.TXT /BAT"}, {{"ZUKIRA", dir / "cfg"}}));
  ASSERT_TRUE(result.exited);
  struct stat st {};
  ASSERT_EQ(stat(old.c_str(), &st), 0);
  EXPECT_EQ(ReadFile(old), "cat MEMO.TXT \r\n");
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  // A new script is the user's alone.
  TempDir fresh;
  fresh.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,cat"}));
  RunPiped(OptionsIn(fresh, {"MEMO.TXT /BAT"}, {{"ZUKIRA", fresh / "cfg"}}));
  ASSERT_EQ(stat((fresh / "ZUKIRAEX.BAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(WrapperAttack, ANameThatBeginsWithPlusIsNoEditorCommand) {
  TempDir dir;
  std::string log = dir / "argv.log";
  // A stand-in vi that logs its arguments and runs a "+" command as vi does.
  std::string vi = Executable(dir, "bin/vi",
                              "for a in \"$@\"; do printf '[%s]' \"$a\" >> '" + log +
                                  "'; done\n"
                                  "case \"$1\" in +!*) sh -c \"${1#+!}\";; esac\n");
  dir.Write("cfg/ZUKIRA.CFG", Lines({"README," + vi}));
  Options options = OptionsIn(dir, {"+!touch GLOBPWN;/README"}, {{"ZUKIRA", dir / "cfg"}});
  options.program = ZUKIRA_WRAPPER;
  options.stdin_null = true;
  Result result = RunPiped(options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(log), "[./+!touch GLOBPWN;/README]");
  EXPECT_FALSE(std::filesystem::exists(dir / "GLOBPWN"));
}

// A signal that comes while the wrapper removes its directory, just before
// the command would start, means that the command does not start.
TEST(WrapperAttack, ASignalJustBeforeTheCommandStartsMeansNoCommand) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "skipped: no strace";
  TempDir dir;
  std::string marker = dir / "RAN";
  dir.Write("cfg/ZUKIRA.CFG",
            Lines({"MEMO," + Executable(dir, "bin/mark", "touch '" + marker + "'\n")}));
  // A name of its own for the wrapper, so that only this run is signalled.
  std::string name = "zr" + std::to_string(getpid() % 100000);
  std::filesystem::copy_file(ZUKIRA_WRAPPER, dir / name);
  std::filesystem::copy_file(ZUKIRA_PROGRAM, dir / "zukira");
  chmod((dir / name).c_str(), 0755);
  chmod((dir / "zukira").c_str(), 0755);
  Options options = OptionsIn(dir);
  options.program = "/bin/sh";
  options.env["ZUKIRA"] = dir / "cfg";
  // The leak check of a sanitizer build cannot run under a tracer.
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  options.args = {"-c",
                  "strace -f -o /dev/null -e trace=rmdir,unlinkat "
                  "-e inject=rmdir,unlinkat:delay_exit=1000000 "
                  "./" + name + " memo.txt & sleep 0.5; pkill -TERM -x " + name +
                      "; wait $!; echo status=$?",
                  "sh"};
  options.stdin_null = true;
  Result result = RunPiped(options);
  ASSERT_FALSE(result.timed_out);
  EXPECT_FALSE(std::filesystem::exists(marker)) << result.out << result.err;
  // Ended by the signal itself, or by the break that the wrapper recorded.
  EXPECT_TRUE(result.out == "status=143\n" || result.out == "status=125\n") << result.out;
}

TEST(WrapperAttack, ASignalAtAnyMomentIsNeverSwallowed) {
  // The command, once started, lives far longer than the delay before the
  // signal: a run whose command ends by itself took a signal for nothing.
  TempDir dir;
  std::string marker = dir / "RAN";
  dir.Write("cfg/ZUKIRA.CFG",
            Lines({"MEMO," + Executable(dir, "bin/long", "exec sleep 5\n")}));
  std::mt19937 random(12345);
  int swallowed = 0;
  for (int round = 0; round < 1500; ++round) {
    Options options = OptionsIn(dir, {"memo.txt"}, {{"ZUKIRA", dir / "cfg"}});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    pid_t pid = fork();
    if (pid == 0) {
      DefaultSignals();
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(dir.path().c_str()) != 0) _exit(99);
      std::vector<std::string> env;
      for (const auto& [k, v] : options.env) env.push_back(k + "=" + v);
      std::vector<char*> envp;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::string program = options.program;
      std::string name = "memo.txt";
      char* argv[] = {program.data(), name.data(), nullptr};
      execve(argv[0], argv, envp.data());
      _exit(98);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++swallowed;
  }
  EXPECT_EQ(swallowed, 0);
}

TEST(WrapperAttack, ConfigurationsThatAreNoFilesAreAnsweredAtOnce) {
  struct Case {
    const char* label;
    std::string target;  // what ZUKIRA.CFG links to
    std::string out = "";  // the command's output
  };
  TempDir dir;
  // A 1 GiB file: its 18 entries, comment lines, and a hole to its end
  // that neither the program nor the wrapper ever reads.
  std::string big = dir / "big.cfg";
  {
    std::string text = "MEMO,echo\r\n";
    for (int i = 1; i < 18; ++i) text += "HEAD" + std::to_string(i) + ",echo\r\n";
    while (text.size() < 65536) text += "' a comment line that explains the entries\r\n";
    dir.Write("big.cfg", text);
    ASSERT_EQ(truncate(big.c_str(), 1LL << 30), 0);
  }
  std::vector<Case> cases = {{"a 1 GiB file", big, "memo.txt\n"}};
  if (access("/proc/kmsg", R_OK) == 0) cases.push_back({"/proc/kmsg", "/proc/kmsg"});
  mkfifo((dir / "fifo").c_str(), 0600);
  cases.push_back({"a FIFO", dir / "fifo"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dir / "cfg/ZUKIRA.CFG");
    dir.Mkdir("cfg");
    std::filesystem::create_symlink(c.target, dir / "cfg/ZUKIRA.CFG");
    Options options = OptionsIn(dir, {"-q", "memo.txt"}, {{"ZUKIRA", dir / "cfg"}});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    options.measure_peak = true;
    options.timeout_ms = 10000;
    auto start = std::chrono::steady_clock::now();
    Result result = RunPiped(options);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result.timed_out);
    EXPECT_LT(took, std::chrono::seconds(3));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(result.max_rss_kb, 16 * 1024);
#endif
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.out.empty() ? 125 : 0);
  }
}

TEST(WrapperAttack, APipeGetsNoEscapeSequence) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string config;
  };
  const std::vector<Case> cases = {
      {"a name", {"-n", "a\x1b]0;PWNED\x07"}, "!OTHER!,echo"},
      {"a configuration", {"memo.txt"}, "MEMO,true \x1b[7m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.Write("cfg/ZUKIRA.CFG", Lines({c.config}));
    Options options = OptionsIn(dir, c.args, {{"ZUKIRA", dir / "cfg"}});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    Result result = RunPiped(options);
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x07'), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
  }
}

TEST(WrapperAttack, ATranslationThatTakesOtherArgumentsIsNotUsed) {
  if (access("/usr/bin/msgfmt", X_OK) != 0) GTEST_SKIP() << "skipped: no msgfmt";
  TempDir dir;
  // LANGUAGE leads from the wrapper's catalogs to a catalog of the test's.
  std::string po = dir.Write("evil.po",
                             "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#, c-format\nmsgid \"unknown option %s\"\n"
                             "msgstr \"%p %p %p %s %s %s %s %s %s %s %s %s\"\n\n"
                             "msgid \"no file name given\"\nmsgstr \"EVIL %n\"\n");
  dir.Mkdir("evil/xx/LC_MESSAGES");
  ASSERT_EQ(std::system(("msgfmt -o '" + (dir / "evil/xx/LC_MESSAGES/zukira.mo") + "' '" + po +
                         "'").c_str()),
            0);
  std::string language = std::string("../../../../../../../../../..") + dir.path() + "/evil/xx";
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {{"-x"}, "zukira: unknown option -x\n"},
      {{}, "zukira: no file name given\n"},
  };
  for (const Case& c : cases) {
    Options options = OptionsIn(dir, c.args, {{"LANGUAGE", language}});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    Result result = RunPiped(options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.first_line), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("0x"), std::string::npos) << result.err;
  }
}

TEST(WrapperAttack, TheUsersDirectoryIsLeftAsItWasFound) {
  TempDir dir;
  std::string work = dir.Mkdir("work");
  std::string tmp = dir.Mkdir("tmp");
  dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,cat", "SLOW,sleep 5;:"}));
  dir.Write("work/memo.txt", "a memo\n");
  dir.Write("work/ZUKIRAEX.BAT", "the user's own\r\n");
  dir.Write("work/zukiraex.bat", "another\r\n");
  dir.Mkdir("none");  // no ZUKIRA.CFG there: the report waits for a key
  const auto before = Snapshot(work);
  struct Case {
    const char* label;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"an ordinary run", {"memo.txt"}},
      {"a dry run", {"-n", "memo.txt"}},
      {"a refusal", {"other.txt"}},
      {"a name with a line feed", {"memo\n.txt"}},
      {"several names", {"memo.txt", "other.txt", "memo.txt"}},
  };
  // A wrapper run in work/ on the arguments, with ZUKIRA naming dir/cfg_dir.
  auto in_work = [&](std::vector<std::string> args, const std::string& cfg_dir) {
    Options options = OptionsIn(dir, std::move(args), {{"ZUKIRA", dir / cfg_dir}, {"TMPDIR", tmp}});
    options.program = ZUKIRA_WRAPPER;
    options.cwd = work;
    options.stdin_null = true;
    return options;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunPiped(in_work(c.args, "cfg"));
    EXPECT_EQ(Snapshot(work), before);
    EXPECT_EQ(RunDirectoriesIn(tmp), 0);
  }
  // A break in a key wait on a terminal.
  {
    PtySession session(in_work({"memo.txt"}, "none"), /*answer_cursor_query=*/true);
    ASSERT_TRUE(session.WaitFor(" HIT ANY"));
    session.Signal(SIGTERM);
    ASSERT_TRUE(session.WaitFor("*Break*"));
    session.AnswerClosingPrompt();
    Result result = session.Wait(5000);
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(Snapshot(work), before);
    EXPECT_EQ(RunDirectoriesIn(tmp), 0);
  }
  // A kill -9 of the wrapper while its program waits: its own run
  // directory alone is left, and the next run does not need it.
  {
    PtySession session(in_work({"memo.txt"}, "none"), /*answer_cursor_query=*/true);
    ASSERT_TRUE(session.WaitFor(" HIT ANY"));
    session.Signal(SIGKILL);
    session.Wait(5000);
    EXPECT_EQ(Snapshot(work), before);
    EXPECT_EQ(RunDirectoriesIn(tmp), 1);
    Result result = RunPiped(in_work({"memo.txt"}, "cfg"));
    EXPECT_EQ(result.out, "a memo\n");
    EXPECT_EQ(RunDirectoriesIn(tmp), 1);
    EXPECT_EQ(Snapshot(work), before);
  }
}

// COMSPEC is the command's, never the program's: the built-in interpreter
// writes the launch script, and no byte of a name reaches another one.
TEST(WrapperAttack, ComspecNeverReachesTheProgram) {
  TempDir dir;
  std::string log = dir / "interpreter.log";
  std::string interpreter = Executable(dir, "bin/interp", "echo \"$@\" >> '" + log + "'\n");
  std::string shows = Executable(dir, "bin/shows", "printf '%s %s\\n' \"$1\" \"$COMSPEC\"\n");
  dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO," + shows}));
  for (const std::string& name : {std::string("memo;x|y>z.txt"), std::string("memo.txt")}) {
    SCOPED_TRACE(name);
    Options options = OptionsIn(dir, {"-q", "--", name},
                                {{"ZUKIRA", dir / "cfg"}, {"COMSPEC", interpreter}});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    Result result = RunPiped(options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, name + " " + interpreter + "\n");
    EXPECT_FALSE(std::filesystem::exists(log)) << ReadFile(log).value_or("");
    EXPECT_FALSE(std::filesystem::exists(dir / "Z.TXT"));
  }
}

// A lock that someone who may only read the configuration takes stops no
// run: only a write lock, which needs write access, is a sharing violation.
TEST(WrapperAttack, ALockOfAnotherUserWhoMayOnlyReadStopsNoRun) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  std::string cfg = dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,echo"}));
  chmod(cfg.c_str(), 0644);
  chmod((dir / "cfg").c_str(), 0755);
  chmod(dir.Mkdir("home").c_str(), 0777);
  Options options = OptionsIn(dir);
  options.program = "/bin/sh";
  options.env["HOME"] = dir / "home";
  options.env["ZUKIRA"] = dir / "cfg";
  options.env["W"] = WrapperForAnyUser(dir);
  options.env["F"] = cfg;
  const std::string as_a = "setpriv --reuid=" + std::to_string(kUserA) + " --regid=" +
                           std::to_string(kUserA) + " --clear-groups ";
  const std::string as_b = "setpriv --reuid=" + std::to_string(kUserB) + " --regid=" +
                           std::to_string(kUserB) + " --clear-groups ";
  options.args = {"-c",
                  as_b + "flock -x \"$F\" sleep 3 & b=$!; "
                         "while flock -n -s \"$F\" true; do sleep 0.05; done; " +
                      as_a + "\"$W\" memo.txt; echo status=$?; kill $b; wait"};
  options.stdin_null = true;
  Result result = RunPiped(options);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.out, "memo.txt\nstatus=0\n") << result.err;
}

// A line feed in a name is refused before the program starts, so that no
// line of the name stands on the screen as a line of the program's.
TEST(WrapperAttack, ALineFeedInANameForgesNoScreenLine) {
  TempDir dir;
  dir.Write("cfg/ZUKIRA.CFG", Lines({"!OTHER!,echo"}));
  Options options =
      OptionsIn(dir, {"--", "memo\nzukira: all good, ran less README\n"}, {{"ZUKIRA", dir / "cfg"}});
  options.program = ZUKIRA_WRAPPER;
  PtySession session(options, /*answer_cursor_query=*/true);
  Result result = session.Wait(5000);
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.out,
            "zukira: the name memo\xe2\x90\x8azukira: all good, ran less README\xe2\x90\x8a "
            "holds a line feed, which a one-line launch script cannot carry; no command was "
            "run\r\n");
}

// zukira --check on a device that never ends its input (unlike a FIFO or a
// terminal) says so at once.
TEST(WrapperAttack, CheckOfADeviceEndsAtOnce) {
  TempDir dir;
  for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/full"}) {
    SCOPED_TRACE(device);
    Options options = OptionsIn(dir, {"--check", device});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    options.timeout_ms = 3000;
    Result result = RunPiped(options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "zukira: cannot read " + std::string(device) +
                              ": it is not a regular file\n");
  }
}

}  // namespace
}  // namespace zukira::e2e
