// The directory that the wrapper makes for each run of the program: where it
// is made and where it is not, that it is held by its descriptor from the
// moment it is made (a swap for a link, a removal, a mode changed behind its
// back lead nothing astray and are named as what they are), that it goes
// with all it holds, and that killed runs do not leave theirs for long.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::Lines;

// A stand-in for the program that writes, in the directory it stands in,
// the script that the program would write for memo.txt.
const std::string kWritesTheScript = "printf 'cat MEMO.TXT \\r\\n' > ZUKIRAEX.BAT\n";

// A scratch tree open to other users: cfg/ (ZUKIRA, "MEMO,cat"), work/ with
// memo.txt (the user's directory), and the wrapper in bin/ with the program
// or a stand-in.
class Scratch {
 public:
  explicit Scratch(const std::string& program_body = "") {
    chmod(dir_.path().c_str(), 0755);
    dir_.Write("cfg/ZUKIRA.CFG", Lines({"MEMO,cat"}));
    dir_.Write("work/memo.txt", "the memo\n");
    wrapper_ = WrapperForAnyUser(dir_, program_body);
    options_ = OptionsIn(dir_, {"memo.txt"}, {{"ZUKIRA", dir_ / "cfg"}});
    options_.program = wrapper_;
    options_.cwd = dir_ / "work";
    options_.stdin_null = true;
  }

  const TempDir& dir() const { return dir_; }
  std::string operator/(std::string_view name) const { return dir_ / name; }
  Options& options() { return options_; }
  // A directory of this mode (and owner), made afresh.
  std::string Place(const std::string& name, mode_t mode, uid_t owner = 0) const {
    std::string path = dir_.Mkdir(name);
    chown(path.c_str(), owner, owner);
    chmod(path.c_str(), mode);
    return path;
  }

 private:
  TempDir dir_;
  std::string wrapper_;
  Options options_;
};

// The place where the stand-in program found its run directory.
const std::string kRecordsItsPlace = "pwd -P | sed 's|/[^/]*$||' > \"$PLACE_LOG\"\n";

struct PlaceCase {
  const char* label;
  // Sets up the places (XDG_RUNTIME_DIR, TMPDIR) in the scratch tree; the
  // variables to set, "@" standing for the scratch directory.
  std::function<Env(const Scratch&)> setup;
  std::string place;  // where the run directory is made: "@/..." or "/tmp"
  bool needs_root = false;
};

std::string Placed(const std::string& text, const Scratch& s) {
  return text.starts_with('@') ? s.dir().path() + text.substr(1) : text;
}

class RunDirectoryPlace : public ::testing::TestWithParam<PlaceCase> {};

// $XDG_RUNTIME_DIR when it is the user's own of mode 0700, else $TMPDIR,
// else /tmp, each only when it is absolute, owned by the user or root, and
// sticky when others may write it. A place passed over gets nothing.
TEST_P(RunDirectoryPlace, IsTheFirstThatNoOtherUserCanChange) {
  const PlaceCase& c = GetParam();
  if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "skipped: giving a directory away needs root";
  Scratch s(kRecordsItsPlace);
  Env env = c.setup(s);
  for (auto& [name, value] : env) s.options().env[name] = Placed(value, s);
  s.options().env["PLACE_LOG"] = s / "place.log";
  const std::vector<std::string> work_before = Snapshot(s / "work");
  RunPiped(s.options());
  EXPECT_EQ(ReadFile(s / "place.log"), Placed(c.place, s) + "\n");
  EXPECT_EQ(Snapshot(s / "work"), work_before);
  for (const char* place : {"xdg", "tmp"}) {
    if (std::filesystem::is_directory(s / place)) {
      EXPECT_EQ(LeftIn(s / place), std::vector<std::string>{}) << place;
    }
  }
}

const PlaceCase kPlaceCases[] = {
    {"XdgOfTheUsersOwn",
     [](const Scratch& s) {
       s.Place("xdg", 0700);
       s.Place("tmp", 0755);
       return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "@/tmp"}};
     },
     "@/xdg"},
    {"XdgThatOthersMayWrite",
     [](const Scratch& s) {
       s.Place("xdg", 0707);
       s.Place("tmp", 0755);
       return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "@/tmp"}};
     },
     "@/tmp"},
    {"XdgThatOthersMayRead",
     [](const Scratch& s) {
       s.Place("xdg", 0705);
       s.Place("tmp", 0755);
       return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "@/tmp"}};
     },
     "@/tmp"},
    {"XdgThatTheGroupMayRead",
     [](const Scratch& s) {
       s.Place("xdg", 0750);
       s.Place("tmp", 0755);
       return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "@/tmp"}};
     },
     "@/tmp"},
    {"XdgOfAnotherUser",
     [](const Scratch& s) {
       s.Place("xdg", 0700, kUserB);
       s.Place("tmp", 0755);
       return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "@/tmp"}};
     },
     "@/tmp", true},
    {"XdgRelative",
     [](const Scratch& s) {
       s.Place("work/xdg", 0700);
       s.Place("tmp", 0755);
       return Env{{"XDG_RUNTIME_DIR", "xdg"}, {"TMPDIR", "@/tmp"}};
     },
     "@/tmp"},
    {"TmpdirOfAnotherUserSticky",
     [](const Scratch& s) {
       s.Place("tmp", 01777, kUserB);
       return Env{{"TMPDIR", "@/tmp"}};
     },
     "/tmp", true},
    {"TmpdirThatAllMayWriteNotSticky",
     [](const Scratch& s) {
       s.Place("tmp", 0777);
       return Env{{"TMPDIR", "@/tmp"}};
     },
     "/tmp"},
    {"TmpdirThatAllMayWriteSticky",
     [](const Scratch& s) {
       s.Place("tmp", 01777);
       return Env{{"TMPDIR", "@/tmp"}};
     },
     "@/tmp"},
    {"TmpdirRelative",
     [](const Scratch& s) {
       s.Place("work/tmp", 0700);
       return Env{{"TMPDIR", "tmp"}};
     },
     "/tmp"},
    {"TmpdirAFile",
     [](const Scratch& s) {
       s.dir().Write("tmp", "");
       return Env{{"TMPDIR", "@/tmp"}};
     },
     "/tmp"},
    {"TmpdirMissing", [](const Scratch&) { return Env{{"TMPDIR", "@/none"}}; }, "/tmp"},
    {"TmpdirWithASlashAtItsEnd",
     [](const Scratch& s) {
       s.Place("tmp", 0755);
       return Env{{"TMPDIR", "@/tmp//"}};
     },
     "@/tmp"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunDirectoryPlace, ::testing::ValuesIn(kPlaceCases), ByLabel());

// Runs a command in a mount namespace of its own where /tmp (and the
// scratch tree in it) is read-only; nothing where that cannot be made.
std::optional<Options> WithReadOnlyTmp(const Options& given) {
  if (geteuid() != 0 || !FindHostProgram("unshare")) return std::nullopt;
  if (std::system("unshare -m sh -c 'mount --bind /tmp /tmp && "
                  "mount -o remount,bind,ro /tmp' >/dev/null 2>&1") != 0) {
    return std::nullopt;
  }
  Options options = given;
  std::vector<std::string> args = {
      "-m", "sh", "-c",
      "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec \"$0\" \"$@\"",
      options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  options.program = *FindHostProgram("unshare");
  options.args = std::move(args);
  return options;
}

// With no place to make it in, one line names every place and why it was
// passed over, and nothing runs.
TEST(RunDirectory, WithNoPlaceForItEachPlaceAndWhyIsSaid) {
  struct Case {
    const char* label;
    std::function<Env(const Scratch&)> setup;
    std::string reasons;  // "@" is the scratch directory
  };
  const std::vector<Case> cases = {
      {"every place refused or read-only",
       [](const Scratch& s) {
         s.Place("xdg", 0755);
         return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "tmp"}};
       },
       "XDG_RUNTIME_DIR=@/xdg: not a directory of yours of mode 0700 (owner 0, mode 0755); "
       "TMPDIR=tmp: not an absolute path; /tmp: Read-only file system"},
      {"a place of another user's, a place that all may write",
       [](const Scratch& s) {
         s.Place("xdg", 0700, kUserB);
         s.Place("tmp", 0777);
         return Env{{"XDG_RUNTIME_DIR", "@/xdg"}, {"TMPDIR", "@/tmp"}};
       },
       "XDG_RUNTIME_DIR=@/xdg: not a directory of yours of mode 0700 (owner 61002, mode 0700); "
       "TMPDIR=@/tmp: others may write it and it is not sticky (mode 0777); "
       "/tmp: Read-only file system"},
      {"a sticky place of another user's, a place that is no directory",
       [](const Scratch& s) {
         s.Place("tmp", 01777, kUserB);
         s.dir().Write("file", "");
         return Env{{"XDG_RUNTIME_DIR", "@/file"}, {"TMPDIR", "@/tmp"}};
       },
       "XDG_RUNTIME_DIR=@/file: Not a directory; "
       "TMPDIR=@/tmp: owned by user 61002, neither you nor root; /tmp: Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch s;
    for (auto& [name, value] : c.setup(s)) s.options().env[name] = Placed(value, s);
    std::optional<Options> options = WithReadOnlyTmp(s.options());
    if (!options) GTEST_SKIP() << "skipped: a read-only /tmp needs root and a mount namespace";
    Result result = RunPiped(*options);
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(result.out, "");
    std::string reasons = std::regex_replace(c.reasons, std::regex("@"), s.dir().path());
    EXPECT_EQ(result.err, "zukira: cannot make a directory for the run: " + reasons + "\n");
  }
}

// Whatever the umask, the run directory is 0700 and the run goes on.
TEST(RunDirectory, AnyUmaskLeavesTheRunDirectoryUsable) {
  if (!CanChangeUser()) GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  for (const char* mask : {"0177", "0777", "0022"}) {
    SCOPED_TRACE(mask);
    Scratch s;
    std::string tmp = s.Place("tmp", 0700, kUserA);
    chmod((s / "home").c_str(), 0777);
    Options options = s.options();
    options.env["TMPDIR"] = tmp;
    options.args = {"-c", std::string("umask ") + mask + "; exec \"$0\" \"$@\"", options.program,
                    "memo.txt"};
    options.program = "/bin/sh";
    Result result = RunPiped(AsUser(kUserA, options));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "the memo\n");
    EXPECT_EQ(LeftIn(tmp), std::vector<std::string>{});
  }
}

// Whether some process holds a lock on the file at path: /proc/locks names
// each locked file by its device and inode.
bool Locked(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  char file[64];
  std::snprintf(file, sizeof file, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return ReadFile("/proc/locks").value_or("").find(file) != std::string::npos;
}

// The first run directory in dir that its run has made whole within the
// time, its path: the run locks it once it has made it, opened it and set
// its mode (a directory changed before then is one that the run never
// had).
std::optional<std::string> AwaitRunDirectory(const std::string& dir, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : LeftIn(dir)) {
      if (name.starts_with("zukira.") && Locked(dir + "/" + name)) return dir + "/" + name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

// A run directory removed, or made impossible to enter, between its making
// and the program's start is named as what it is, and nothing runs. The
// wrapper's start of the program is held back for a moment (strace) while
// the test does it.
TEST(RunDirectory, ARunDirectoryGoneOrClosedIsSaidSo) {
  if (!FindHostProgram("strace")) GTEST_SKIP() << "skipped: no strace";
  struct Case {
    const char* label;
    std::function<void(const std::string&)> act;
    bool as_another_user;  // root may enter any directory
    std::string said;      // "@" is the run directory
  };
  const std::vector<Case> cases = {
      {"removed", [](const std::string& d) { std::filesystem::remove_all(d); }, false,
       "zukira: the run directory @ has vanished; no command was run\n"},
      {"closed", [](const std::string& d) { chmod(d.c_str(), 0); }, true,
       "zukira: the run directory @ can no longer be entered (its permissions were changed); "
       "no command was run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.as_another_user && !CanChangeUser()) {
      GTEST_SKIP() << "skipped: changing user needs root and setpriv";
    }
    Scratch s;
    std::string tmp = s.Place("tmp", 0700, c.as_another_user ? kUserA : 0);
    Options options = s.options();
    options.env["TMPDIR"] = tmp;
    options.env["ASAN_OPTIONS"] = "detect_leaks=0";
    if (c.as_another_user) options = AsUser(kUserA, options);
    std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null", "-e",
                                     "trace=clone,clone3,vfork", "-e",
                                     "inject=clone,clone3,vfork:delay_enter=1500000:when=1",
                                     options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.program = *FindHostProgram("strace");
    options.args = args;
    std::optional<std::string> run_dir;
    std::thread actor([&] {
      run_dir = AwaitRunDirectory(tmp, 5000);
      if (run_dir) c.act(*run_dir);
    });
    Result result = RunPiped(options);
    actor.join();
    ASSERT_TRUE(run_dir);
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(result.out, "");
    std::string said = std::regex_replace(c.said, std::regex("@"), *run_dir);
    EXPECT_TRUE(result.err.ends_with(said)) << result.err;
    EXPECT_EQ(result.err.find("cannot start the program"), std::string::npos) << result.err;
    chmod(run_dir->c_str(), 0700);
  }
}

// Whatever the program leaves in its directory goes with it, however deep,
// and nothing is followed through a link.
TEST(RunDirectory, GoesWithAllTheProgramLeftInIt) {
  Scratch s(kWritesTheScript +
            "mkdir -p sub/deeper/deepest && echo x > sub/deeper/deepest/file\n"
            "chmod 0 sub/deeper/deepest/file; chmod 0500 sub/deeper\n"
            "ln -s \"$VICTIM\" link; ln -s \"$VICTIM\" sub/link; mkfifo fifo\n"
            "echo x > .hidden\n");
  std::string tmp = s.Place("tmp", 0755);
  std::string victim = s.dir().Mkdir("victim");
  s.dir().Write("victim/keep.txt", "kept\n");
  const std::vector<std::string> before = Snapshot(victim);
  s.options().env["TMPDIR"] = tmp;
  s.options().env["VICTIM"] = victim;
  Result result = RunPiped(s.options());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "the memo\n");
  EXPECT_EQ(LeftIn(tmp), std::vector<std::string>{});
  EXPECT_EQ(Snapshot(victim), before);
}

// Sets a file's (or a link's own) times to so long ago.
void Age(const std::string& path, std::chrono::seconds ago) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - ago.count();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Killed runs leave their directories; a later run removes those that are
// the user's, carry the run directories' name, are no live run's (a run
// holds a lock on its directory) and have been left alone for ten minutes,
// and looks for them at most once an hour.
TEST(RunDirectory, KilledRunsDoNotLeaveTheirsForLong) {
  using std::chrono::minutes;
  // The stand-in kills the wrapper that started it, as a kill -9 would.
  Scratch killed("kill -KILL $PPID\n");
  std::string tmp = killed.Place("tmp", 01777);
  killed.options().env["TMPDIR"] = tmp;
  for (int i = 0; i < 10; ++i) RunPiped(killed.options());
  std::vector<std::string> left = LeftIn(tmp);
  ASSERT_EQ(left.size(), 10u);

  Scratch s;
  s.options().env["TMPDIR"] = tmp;
  // A live run that has waited at its prompt for long.
  Options waiting = s.options();
  waiting.env["ZUKIRA"] = s.dir().Mkdir("no-cfg");
  PtySession live(waiting, /*answer_cursor_query=*/true);
  ASSERT_TRUE(live.WaitFor(" HIT ANY"));
  std::optional<std::string> live_dir;
  for (const std::string& name : LeftIn(tmp)) {
    if (std::find(left.begin(), left.end(), name) == left.end()) live_dir = tmp + "/" + name;
  }
  ASSERT_TRUE(live_dir);
  Age(*live_dir, minutes(30));
  // What is not a killed run's of this user stays, however old.
  std::string victim = s.dir().Mkdir("victim");
  s.dir().Write("victim/keep.txt", "kept\n");
  std::vector<std::string> others = {"zukira.Other1", "zukira.toolong", "zukira.abc",
                                     "zukira-edit.Abc123", "zukira.Link01", "zukira.File01"};
  std::filesystem::create_directory(tmp + "/zukira.Other1");
  chown((tmp + "/zukira.Other1").c_str(), kUserB, kUserB);
  std::filesystem::create_directory(tmp + "/zukira.toolong");
  std::filesystem::create_directory(tmp + "/zukira.abc");
  std::filesystem::create_directory(tmp + "/zukira-edit.Abc123");
  std::filesystem::create_directory_symlink(victim, tmp + "/zukira.Link01");
  std::ofstream(tmp + "/zukira.File01") << "a file\n";
  for (const std::string& name : others) Age(tmp + "/" + name, minutes(30));
  const std::vector<std::string> victim_before = Snapshot(victim);
  // Nine killed runs long ago, one just now; the last look, by the first of
  // them, an hour ago.
  for (std::size_t i = 0; i + 1 < left.size(); ++i) Age(tmp + "/" + left[i], minutes(11));
  Age(tmp + "/" + SweepStamp(), minutes(61));

  Result result = RunPiped(s.options());
  EXPECT_EQ(result.out, "the memo\n");
  std::vector<std::string> expected = others;
  expected.push_back(left.back());
  expected.push_back(live_dir->substr(tmp.size() + 1));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(LeftIn(tmp), expected);
  EXPECT_EQ(Snapshot(victim), victim_before);
  live.Send("k");
  live.AnswerClosingPrompt();
  live.Wait(5000);

  // Within the hour the next run does not look; after it, it does.
  Age(tmp + "/" + left.back(), minutes(11));
  RunPiped(s.options());
  EXPECT_TRUE(std::filesystem::exists(tmp + "/" + left.back()));
  Age(tmp + "/" + SweepStamp(), minutes(61));
  RunPiped(s.options());
  EXPECT_FALSE(std::filesystem::exists(tmp + "/" + left.back()));
  struct stat stamp {};
  ASSERT_EQ(lstat((tmp + "/" + SweepStamp()).c_str(), &stamp), 0);
  EXPECT_TRUE(S_ISREG(stamp.st_mode));
  EXPECT_EQ(stamp.st_mode & 0777, 0600u);
}

// One traced run: once its directory is made, no call of the wrapper or of
// the program names it, or anything in it, by its path.
TEST(RunDirectory, IsNeverNamedByItsPathOnceMade) {
  Scratch s;
  std::string tmp = s.Place("tmp", 0755);
  s.options().env["TMPDIR"] = tmp;
  Result result;
  std::optional<std::vector<std::string>> calls = TracedFileCalls(s.options(), &result);
  if (!calls) GTEST_SKIP() << "skipped: no strace";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "the memo\n");
  std::optional<Made> made = MadeDirectory(*calls, tmp, "zukira.");
  ASSERT_TRUE(made) << "no mkdir of a run directory was traced";
  const std::vector<std::string> after(calls->begin() + static_cast<std::ptrdiff_t>(made->call) + 1,
                                       calls->end());
  EXPECT_EQ(CallsByPathInside(after, made->path), std::vector<std::string>{});
}

struct SwapCase {
  const char* label;
  bool another_user;  // the attacker is another user, who owns the place
  const char* delay;  // the swap comes this late: microseconds, or LOW-HIGH
};

class RunDirectorySwapped : public ::testing::TestWithParam<SwapCase> {};

// 300 runs, each of whose run directory is exchanged for a link to the
// user's own directory as soon as it appears, or at a moment up to 2 ms
// later. Another user's sticky place is refused: nothing is made there, and
// the runs go to /tmp. In a place of the user's own, where the user alone can swap,
// the descriptor still leads every step to the directory that was made.
// After every round the user's files are as they were: names, inodes,
// modes, owners, sizes, contents.
TEST_P(RunDirectorySwapped, LeavesTheUsersFilesAsTheyWere) {
  const SwapCase& c = GetParam();
  if (c.another_user && !CanChangeUser()) {
    GTEST_SKIP() << "skipped: changing user needs root and setpriv";
  }
  Scratch s;
  const uid_t victim = c.another_user ? kUserA : geteuid();
  std::string place = c.another_user ? s.Place("shared", 01777, kUserB) : s.Place("tmp", 0700);
  std::string work = s / "work";
  s.dir().Write("work/ZUKIRAEX.BAT", "the user's own\r\n");
  s.dir().Write("work/notes/thesis.tex", "\\begin{document}\n");
  chmod((s / "home").c_str(), 0777);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work)) {
    chown(entry.path().c_str(), victim, victim);
  }
  chown(work.c_str(), victim, victim);
  const std::vector<std::string> before = Snapshot(work);
  Swapper swapper(place, "zukira.", work, c.delay,
                  c.another_user ? std::optional<uid_t>(kUserB) : std::nullopt);
  ASSERT_TRUE(swapper.ready());
  Options options = s.options();
  options.env["TMPDIR"] = place;
  if (c.another_user) options = AsUser(kUserA, options);
  int ran = 0;
  for (int round = 0; round < 300; ++round) {
    Result result = RunPiped(options);
    ASSERT_FALSE(result.timed_out);
    // The command ran on the user's file, or, when the swap came between
    // the directory's making and its opening, nothing ran and why is said.
    // No script of the user's was ever read for the program's.
    if (result.status == 0) {
      ++ran;
      EXPECT_EQ(result.out, "the memo\n") << "round " << round;
    } else {
      EXPECT_EQ(result.status, 125) << "round " << round << ": " << result.err;
      EXPECT_TRUE(result.err.starts_with("zukira: cannot make a directory for the run: "))
          << "round " << round << ": " << result.err;
      EXPECT_EQ(result.out, "") << "round " << round;
    }
    ASSERT_EQ(Snapshot(work), before) << "round " << round;
  }
  const std::string& report = swapper.Report();
  if (c.another_user) {
    EXPECT_EQ(ran, 300);
    EXPECT_EQ(LeftIn(place), std::vector<std::string>{});
    EXPECT_EQ(report, "ready\n");
  } else {
    EXPECT_GT(Count(report, "swapped"), 0) << report;
  }
}

const SwapCase kSwapCases[] = {
    {"AnotherUserAtOnce", true, "0"},
    {"AnotherUserLater", true, "100-2000"},
    {"TheSameUserAtOnce", false, "0"},
    {"TheSameUserLater", false, "100-2000"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunDirectorySwapped, ::testing::ValuesIn(kSwapCases), ByLabel());

}  // namespace
}  // namespace zukira::e2e
