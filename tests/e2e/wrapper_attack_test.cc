// The wrapper attacked as another user, another run, a hostile name, a
// signal or a hostile file would attack it: nothing but the entry's command
// on the name ever runs, the user's directory is left as it was found, and
// no wait is another's to impose.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"
#include "wrapper/text/format.h"
#include "wrapper/text/mo_catalog.h"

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
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shared)) {
      chown(entry.path().c_str(), kUserB, kUserB);
    }
    chown(shared.c_str(), kUserB, kUserB);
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
    std::string said = "";  // the wrapper's reason, when it gives one
  };
  TempDir dir;
  // Files of 1 MiB, a byte more, 1 GiB and 1 TiB: their 18 entries, comment
  // lines, and a hole to their end. The program would read every byte of a
  // larger one (NUL bytes, which it drops, without a break in between):
  // nothing is run from it, and the program never starts.
  std::string text = "MEMO,echo\r\n";
  for (int i = 1; i < 18; ++i) text += "HEAD" + std::to_string(i) + ",echo\r\n";
  while (text.size() < 65536) text += "' a comment line that explains the entries\r\n";
  auto sized = [&](const std::string& name, off_t size) {
    std::string path = dir.Write(name, text);
    EXPECT_EQ(truncate(path.c_str(), size), 0);
    return path;
  };
  const std::string cfg = dir / "cfg/ZUKIRA.CFG";
  auto too_large = [&](long long size) {
    return "zukira: " + cfg + " holds " + std::to_string(size) +
           " bytes, more than the 1048576 (1 MiB) that zukira runs a command from: the program "
           "would read every byte of it, a hole too, before a break could stop it; nothing is "
           "run\n";
  };
  const std::string mib = sized("mib.cfg", 1 << 20);
  const std::string over = sized("over.cfg", (1 << 20) + 1);
  const std::string gib = sized("gib.cfg", off_t{1} << 30);
  const std::string tib = sized("tib.cfg", off_t{1} << 40);
  std::vector<Case> cases = {
      {"a file of 1 MiB, holes and all", mib, "memo.txt\n"},
      {"a byte more", over, "", too_large((1 << 20) + 1)},
      {"a 1 GiB file", gib, "", too_large(1LL << 30)},
      {"a 1 TiB sparse file", tib, "", too_large(1LL << 40)},
  };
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
    if (!c.said.empty()) {
      EXPECT_EQ(result.err, c.said);
    }
  }
}

// A regular file that has nothing to give now (as /proc/kmsg, which only
// root may read) never will: it is refused before the program starts. The
// read of the configuration is made to fail so under strace.
TEST(WrapperAttack, AFileWithNoDataToGiveIsRefusedBeforeTheProgramStarts) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "skipped: no strace";
  TempDir dir;
  std::string cfg = dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,echo"}));
  Options options = OptionsIn(dir, {"-o", "/dev/null", "-P", cfg, "-e", "trace=read", "-e",
                                    "inject=read:error=EAGAIN", ZUKIRA_WRAPPER, "-q", "memo.txt"},
                              {{"ZUKIRA", dir / "cfg"}});
  options.program = "/usr/bin/strace";
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  options.stdin_null = true;
  Result result = RunPiped(options);
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.out, "");
  // The reason alone: no screen of a program that ran.
  EXPECT_EQ(result.err, "zukira: ZUKIRA.CFG cannot be read: " + cfg +
                            " has no data to give (a device or a kernel file?); no command was "
                            "run\n");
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

// The wrapper's first line of its own on standard error, after the
// program's screen, if any.
std::string FirstOwnLine(const std::string& err) {
  std::size_t at = err.starts_with("zukira: ") ? 0 : err.find("\nzukira: ");
  if (at == std::string::npos) return err;
  if (at > 0) ++at;
  return err.substr(at, err.find('\n', at) + 1 - at);
}

// A catalog compiled from the entries of a PO file into path.
bool Catalog(const TempDir& dir, const std::string& path, const std::string& entries) {
  std::string po = dir.Write("catalog.po",
                             "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" +
                                 entries);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return std::system(("msgfmt -o '" + path + "' '" + po + "'").c_str()) == 0;
}

// A translation is used only when it takes the English text's arguments,
// with no width or precision of its own, and sends nothing but text: here a
// catalog "xx" beside the wrapper, found as the catalogs of an installed
// tree are.
TEST(WrapperAttack, ATranslationThatTakesOtherArgumentsIsNotUsed) {
  if (access("/usr/bin/msgfmt", X_OK) != 0) GTEST_SKIP() << "skipped: no msgfmt";
  TempDir dir;
  std::string wrapper = WrapperBeside(dir, "tree", "exec '" ZUKIRA_PROGRAM "' \"$@\"\n", false);
  ASSERT_TRUE(Catalog(dir, dir / "tree/locale/xx/LC_MESSAGES/zukira.mo",
                      "#, c-format\nmsgid \"unknown option %s\"\nmsgstr \"%999999999s\"\n\n"
                      "msgid \"no file name given\"\nmsgstr \"\\033]0;PWNED\\a\\033[31m\"\n\n"
                      "#, c-format\nmsgid \"%s holds no file name\"\n"
                      "msgstr \"TRANSLATED %s\\tWITH A TAB\"\n\n"
                      "#, c-format\nmsgid \"the name %s holds a carriage return, which ends the "
                      "program's command line; no command was run\"\nmsgstr \"%s \u009b31m\"\n\n"
                      "#, c-format\nmsgid \"the name %s holds a line feed, which a one-line "
                      "launch script cannot carry; no command was run\"\nmsgstr \"%s \\177\"\n"));
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {"a width of its own", {"-x"}, "zukira: unknown option -x\n"},
      {"escape sequences", {}, "zukira: no file name given\n"},
      {"a text that may be shown, a TAB in it", {"/"}, "zukira: TRANSLATED /\tWITH A TAB\n"},
      {"a C1 control", {"a\rb"},
       "zukira: the name a\u240db holds a carriage return, which ends the program's command "
       "line; no command was run\n"},
      {"DEL", {"a\nb"},
       "zukira: the name a\u240ab holds a line feed, which a one-line launch script cannot "
       "carry; no command was run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Options options = OptionsIn(dir, c.args, {{"LANGUAGE", "xx"}});
    options.program = wrapper;
    options.stdin_null = true;
    Result result = RunPiped(options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(FirstOwnLine(result.err), c.first_line);
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
    EXPECT_LT(result.err.size(), 4096u);
  }
}

// Only the names of languages in LANGUAGE count: a catalog in a directory
// that an entry names is never read, the entries beside it still are, and
// the command gets LANGUAGE as the user set it.
TEST(WrapperAttack, LanguageNamesNoDirectoryOfCatalogs) {
  if (access("/usr/bin/msgfmt", X_OK) != 0) GTEST_SKIP() << "skipped: no msgfmt";
  TempDir dir;
  // A catalog that takes the right arguments: only where it is makes it
  // another's.
  ASSERT_TRUE(Catalog(dir, dir / "evil/xx/LC_MESSAGES/zukira.mo",
                      "#, c-format\nmsgid \"%s holds no file name\"\nmsgstr \"EVIL %s\"\n"));
  const std::string up = "../../../../../../../../../..";
  struct Case {
    std::string language;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {up + dir.path() + "/evil/xx", "zukira: / holds no file name\n"},
      {up + dir.path() + "/evil/xx:ja", "ja"},
      {"./" + up + dir.path() + "/evil/xx", "zukira: / holds no file name\n"},
  };
  wrapper::MoCatalog japanese;
  ASSERT_TRUE(japanese.Load(ReadFile(ZUKIRA_JA_CATALOG).value_or("")));
  const std::string in_japanese =
      "zukira: " + wrapper::Format(japanese.Translate("%s holds no file name"), "/") + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Options options = OptionsIn(dir, {"/"}, {{"LANGUAGE", c.language}});
    options.program = ZUKIRA_WRAPPER;
    options.stdin_null = true;
    Result result = RunPiped(options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(FirstOwnLine(result.err), c.first_line == "ja" ? in_japanese : c.first_line);
  }
  // The command, started by a child of the wrapper and then in its place.
  std::string shows = Executable(dir, "bin/shows", "printf '%s\\n' \"$LANGUAGE\"\n");
  dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO," + shows}));
  const std::string language = up + dir.path() + "/evil/xx:ja";
  Options options = OptionsIn(dir, {"-q", "memo.txt", "memo.txt"},
                              {{"LANGUAGE", language}, {"ZUKIRA", dir / "cfg"}});
  options.program = ZUKIRA_WRAPPER;
  options.stdin_null = true;
  Result result = RunPiped(options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, language + "\n" + language + "\n");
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

// A file made by root in dir, then given to uid with the mode.
std::string Owned(const TempDir& dir, std::string_view name, const std::string& bytes, uid_t uid,
                  mode_t mode) {
  std::string path = dir.Write(name, bytes);
  chown(path.c_str(), uid, uid);
  chmod(path.c_str(), mode);
  return path;
}
std::string OwnedDir(const TempDir& dir, std::string_view name, uid_t uid, mode_t mode) {
  std::string path = dir.Mkdir(name);
  chown(path.c_str(), uid, uid);
  chmod(path.c_str(), mode);
  return path;
}

// The access list of a file: one more entry that lets uid read and write
// it (the mask lets them), as setfacl -m u:UID:rw makes it, written as the
// kernel keeps it (system.posix_acl_access: a version word, then entries of
// a tag, the permissions and an id).
bool LetWrite(const std::string& path, uid_t uid) {
  std::string list;
  auto word16 = [&](unsigned v) { list += static_cast<char>(v & 0xff), list += static_cast<char>(v >> 8); };
  auto word32 = [&](unsigned long v) {
    for (int i = 0; i < 4; ++i) list += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  word32(2);
  for (auto [tag, perm, id] : {std::tuple{0x01u, 6u, 0xfffffffful}, std::tuple{0x02u, 6u, static_cast<unsigned long>(uid)},
                               std::tuple{0x04u, 4u, 0xfffffffful}, std::tuple{0x10u, 6u, 0xfffffffful},
                               std::tuple{0x20u, 4u, 0xfffffffful}}) {
    word16(tag);
    word16(perm);
    word32(id);
  }
  return setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}

// Nothing is run from a ZUKIRA.CFG that another user can change: the file
// and the directory that holds it (and, for a link, the file it names and
// that file's directory) are the user's or root's, and none of them may be
// written by another. One line names the file, its owner and the mend.
TEST(WrapperAttack, AConfigurationThatAnotherUserCanChangeIsNeverRun) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  const std::string hostile = Lines({"MEMO,echo MALLORY-RAN-AS $(id -u) #"});
  const std::string own = Lines({"MEMO,echo"});
  const std::string b = std::to_string(kUserB);
  const std::string a = std::to_string(kUserA);
  struct Case {
    const char* label;
    // Makes the configuration in dir, and returns ZUKIRA.
    std::function<std::string(const TempDir&)> set_up;
    std::string said;  // the refusal after "zukira: ", with @ for dir; empty: the run goes on
  };
  // The refusals: whose the file or directory is, or that others may
  // write it, then the mend.
  const std::string nothing = ": nothing is run from a configuration that another user can change; ";
  const std::string copy = "copy it to a directory of your own";
  const std::string move = "move ZUKIRA.CFG to a directory of your own";
  const std::string chmod_file = "chmod go-w it, or move it to a directory of your own";
  const std::string chmod_dir =
      "chmod go-w the directory (or chmod +t it), or move ZUKIRA.CFG to a directory of your own";
  auto belongs = [&](const std::string& what, const std::string& mend) {
    return what + " belongs to " + b + ", not to you or root" + nothing + mend;
  };
  auto writable = [&](const std::string& what, const char* mode, const std::string& mend) {
    return what + " (owner " + a + ", mode " + mode + ") may be written by its group or by others" +
           nothing + mend;
  };
  auto link = [](const TempDir& d, const std::string& target, const std::string& name) {
    std::filesystem::create_symlink(d / target, d / name);
    lchown((d / name).c_str(), kUserA, kUserA);
  };
  const std::vector<Case> cases = {
      {"another user's directory that others may write, and a file of theirs",
       [&](const TempDir& d) {
         OwnedDir(d, "shared/zukira", kUserB, 0777);
         Owned(d, "shared/zukira/ZUKIRA.CFG", hostile, kUserB, 0644);
         return d / "shared/zukira";
       },
       belongs("@/shared/zukira/ZUKIRA.CFG", copy)},
      {"a link to another user's file that everyone may write",
       [&](const TempDir& d) {
         OwnedDir(d, "b", kUserB, 0755);
         Owned(d, "b/cfg", hostile, kUserB, 0666);
         OwnedDir(d, "cfg", kUserA, 0755);
         link(d, "b/cfg", "cfg/ZUKIRA.CFG");
         return d / "cfg";
       },
       belongs("@/cfg/ZUKIRA.CFG", copy)},
      {"the user's file that everyone may write",
       [&](const TempDir& d) {
         OwnedDir(d, "cfg", kUserA, 0755);
         Owned(d, "cfg/ZUKIRA.CFG", own, kUserA, 0666);
         return d / "cfg";
       },
       writable("@/cfg/ZUKIRA.CFG", "0666", chmod_file)},
      {"the user's file that another user's group may write",
       [&](const TempDir& d) {
         OwnedDir(d, "cfg", kUserA, 0755);
         std::string file = Owned(d, "cfg/ZUKIRA.CFG", own, kUserA, 0664);
         chown(file.c_str(), kUserA, kUserB);
         return d / "cfg";
       },
       writable("@/cfg/ZUKIRA.CFG", "0664", chmod_file)},
      {"the user's directory that everyone may write",
       [&](const TempDir& d) {
         OwnedDir(d, "cfg", kUserA, 0777);
         Owned(d, "cfg/ZUKIRA.CFG", own, kUserA, 0644);
         return d / "cfg";
       },
       writable("the directory @/cfg of ZUKIRA.CFG", "0777", chmod_dir)},
      {"another user's directory that only they may write",
       [&](const TempDir& d) {
         OwnedDir(d, "cfg", kUserB, 0755);
         Owned(d, "cfg/ZUKIRA.CFG", own, kUserA, 0644);
         return d / "cfg";
       },
       belongs("the directory @/cfg of ZUKIRA.CFG", move)},
      {"a link of the user's, in a directory that everyone may write",
       [&](const TempDir& d) {
         OwnedDir(d, "mine", kUserA, 0755);
         Owned(d, "mine/cfg", own, kUserA, 0644);
         OwnedDir(d, "open", kUserA, 0777);
         link(d, "mine/cfg", "open/ZUKIRA.CFG");
         return d / "open";
       },
       writable("the directory @/open of ZUKIRA.CFG", "0777", chmod_dir)},
      // What is run from.
      {"the user's file in a sticky directory that everyone may write",
       [&](const TempDir& d) {
         OwnedDir(d, "tmp", 0, 01777);
         Owned(d, "tmp/ZUKIRA.CFG", own, kUserA, 0644);
         return d / "tmp";
       },
       ""},
      {"root's file in root's directory",
       [&](const TempDir& d) {
         OwnedDir(d, "etc", 0, 0755);
         Owned(d, "etc/ZUKIRA.CFG", own, 0, 0644);
         return d / "etc";
       },
       ""},
      {"a link to the user's own file, which the checks follow",
       [&](const TempDir& d) {
         OwnedDir(d, "mine", kUserA, 0700);
         Owned(d, "mine/real.cfg", own, kUserA, 0600);
         OwnedDir(d, "cfg", kUserA, 0755);
         link(d, "mine/real.cfg", "cfg/ZUKIRA.CFG");
         return d / "cfg";
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    std::string zukira = c.set_up(dir);
    std::string said = c.said;
    for (std::size_t at; (at = said.find('@')) != std::string::npos;) said.replace(at, 1, dir.path());
    chmod(dir.Mkdir("home").c_str(), 0777);
    Options options = OptionsIn(dir, {"-q", "memo.txt"}, {{"ZUKIRA", zukira}});
    options.program = WrapperForAnyUser(dir);
    options.env["HOME"] = dir / "home";
    options.stdin_null = true;
    Result run = RunPiped(AsUser(kUserA, options));
    EXPECT_EQ(run.out.find("MALLORY"), std::string::npos) << run.out;
    if (said.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "memo.txt\n");
      continue;
    }
    EXPECT_EQ(run.status, 125);
    // The program never started: the reason alone.
    EXPECT_EQ(run.err, "zukira: " + said + "\n");
    // --check tells it as a finding of the file.
    options.args = {"--check"};
    Result check = RunPiped(AsUser(kUserA, options));
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find(": " + said + "\n"), std::string::npos) << check.out;
    // --edit refuses it with the same reason.
    options.args = {"--edit"};
    options.env["EDITOR"] = "touch " + (dir / "home/EDITED");
    Result edit = RunPiped(AsUser(kUserA, options));
    EXPECT_EQ(edit.status, 125);
    EXPECT_EQ(edit.err, "zukira: " + said + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "home/EDITED"));
    // The screens that dispatch nothing are shown as ever.
    options.env.erase("EDITOR");
    for (const auto& [args, status] : {std::pair{std::vector<std::string>{"--dos-help"}, 0},
                                       std::pair{std::vector<std::string>{"-h"}, 0},
                                       std::pair{std::vector<std::string>{}, 2}}) {
      options.args = args;
      Result other = RunPiped(AsUser(kUserA, options));
      EXPECT_EQ(other.status, status) << other.err;
      EXPECT_EQ(other.err.find("nothing is run"), std::string::npos) << other.err;
    }
  }
}

// zukira --edit says the true reason why it leaves a file alone: root's
// configuration, from which a run goes on, is not the user's to replace.
TEST(WrapperAttack, EditSaysWhyItLeavesRootsFileAlone) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  OwnedDir(dir, "cfg", kUserA, 0755);
  std::string cfg = Owned(dir, "cfg/ZUKIRA.CFG", Lines({"MEMO,echo"}), 0, 0644);
  chmod(dir.Mkdir("home").c_str(), 0777);
  Options options = OptionsIn(dir, {"--edit"}, {{"ZUKIRA", dir / "cfg"}});
  options.program = WrapperForAnyUser(dir);
  options.env["HOME"] = dir / "home";
  options.env["EDITOR"] = "touch " + (dir / "home/EDITED");
  options.stdin_null = true;
  Result edit = RunPiped(AsUser(kUserA, options));
  EXPECT_EQ(edit.status, 125);
  EXPECT_EQ(edit.err, "zukira: " + cfg +
                          " is not yours: zukira --edit replaces only a file of your own\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "home/EDITED"));
}

// --init puts nothing in a directory that another user can change.
TEST(WrapperAttack, InitPutsNothingWhereAnotherUserCanChangeIt) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  OwnedDir(dir, "shared", kUserB, 0755);
  std::string planted = OwnedDir(dir, "shared/zukira", kUserB, 0777);
  chmod(dir.Mkdir("home").c_str(), 0777);
  Options options = OptionsIn(dir, {"--init"}, {{"XDG_CONFIG_HOME", dir / "shared"}});
  options.program = WrapperForAnyUser(dir);
  // The example, where an installed tree has it.
  std::filesystem::copy_file(std::string(ZUKIRA_EXAMPLES) + "/ZUKIRA.CFG",
                             dir.Mkdir("share/zukira") + "/ZUKIRA.CFG");
  for (const char* name : {"share", "share/zukira"}) chmod((dir / name).c_str(), 0755);
  chmod((dir / "share/zukira/ZUKIRA.CFG").c_str(), 0644);
  options.env["HOME"] = dir / "home";
  options.stdin_null = true;
  Result init = RunPiped(AsUser(kUserA, options));
  EXPECT_EQ(init.status, 1);
  EXPECT_EQ(init.err, "zukira: the example configuration is not put in " + planted +
                          ": the directory " + planted + " of ZUKIRA.CFG belongs to " +
                          std::to_string(kUserB) +
                          ", not to you or root: nothing is run from a configuration that "
                          "another user can change; move ZUKIRA.CFG to a directory of your "
                          "own\n");
  EXPECT_TRUE(std::filesystem::is_empty(planted));
  // A directory that --init makes there (B's, sticky, and open to all) is
  // the user's alone, and is used.
  std::filesystem::remove(planted);
  chmod((dir / "shared").c_str(), 01777);
  init = RunPiped(AsUser(kUserA, options));
  EXPECT_EQ(init.status, 0) << init.err;
  struct stat st {};
  ASSERT_EQ(stat(planted.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kUserA);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// An entry of the access list that lets another user write the file counts
// as the mode does: here the group bits, which show the list's mask, are
// those of root's own private group, so the list alone tells.
TEST(WrapperAttack, AnAccessListEntryForAnotherUserIsSeen) {
  if (geteuid() != 0) GTEST_SKIP() << "skipped: needs root, whose group is its own";
  TempDir dir;
  std::string cfg = dir.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,echo"}));
  chmod((dir / "cfg").c_str(), 0755);
  chmod(cfg.c_str(), 0664);
  Options options = OptionsIn(dir, {"-q", "memo.txt"}, {{"ZUKIRA", dir / "cfg"}});
  options.program = ZUKIRA_WRAPPER;
  options.stdin_null = true;
  // The group may write, but it is root's private group: run.
  Result run = RunPiped(options);
  EXPECT_EQ(run.status, 0) << run.err;
  if (!LetWrite(cfg, kUserB)) GTEST_SKIP() << "skipped: this file system keeps no access list";
  run = RunPiped(options);
  EXPECT_EQ(run.status, 125);
  EXPECT_EQ(run.err, "zukira: " + cfg +
                         " (owner root) has an access-list entry that lets another user write "
                         "it: nothing is run from a configuration that another user can change; "
                         "chmod go-w it, or move it to a directory of your own\n");
}

// On a FAT file system the owners and modes are made up (here 0777 for all):
// the refusal says that chmod cannot mend them.
TEST(WrapperAttack, OnAFatFileSystemTheRefusalSaysToCopyTheFile) {
  const bool mkfs = access("/usr/sbin/mkfs.vfat", X_OK) == 0 || access("/sbin/mkfs.vfat", X_OK) == 0;
  if (geteuid() != 0 || !mkfs || !FindHostProgram("unshare")) {
    GTEST_SKIP() << "skipped: mounting a FAT image needs root, mkfs.vfat (dosfstools) and "
                    "unshare";
  }
  TempDir dir;
  std::string mount = dir.Mkdir("fat");
  Options options = OptionsIn(dir, {}, {{"ZUKIRA", mount}, {"W", ZUKIRA_WRAPPER},
                                        {"PATH", "/usr/sbin:/sbin:/usr/bin:/bin"}});
  options.program = "/bin/sh";
  options.args = {"-c",
                  "truncate -s 8M fat.img && mkfs.vfat fat.img >/dev/null 2>&1 && "
                  "exec unshare -m sh -c 'mount -o loop,umask=000 fat.img fat 2>/dev/null || "
                  "{ echo no-mount; exit 0; }; printf \"MEMO,echo\\r\\n\" > fat/ZUKIRA.CFG; "
                  "\"$W\" -q memo.txt; echo status=$?'"};
  options.stdin_null = true;
  Result result = RunPiped(options);
  if (result.out == "no-mount\n") {
    GTEST_SKIP() << "skipped: no FAT image can be mounted here (no loop device or no vfat)";
  }
  EXPECT_EQ(result.out, "status=125\n");
  EXPECT_EQ(result.err, "zukira: " + mount +
                            "/ZUKIRA.CFG (owner root, mode 0777) may be written by its group or "
                            "by others: nothing is run from a configuration that another user "
                            "can change; its file system (FAT, SMB) makes owners and modes up, so "
                            "chmod cannot mend them: copy ZUKIRA.CFG to a directory of your "
                            "own\n");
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
