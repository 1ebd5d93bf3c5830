// Where the configuration comes from and what its reading reports, through
// pipes: the directory report, the entry list, the not-found and empty-table
// reports, and every way the open of ZUKIRA.CFG can fail on this host.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/texts.h"

namespace zukira::e2e {
namespace {

using test::BannerLine;
using test::CapacityNotice;
using test::Cp;
using test::DefaultDirectoryReport;
using test::DirectoryReport;
using test::EmptyTableReport;
using test::FoundLine;
using test::JudgingLine;
using test::LaunchLine;
using test::Lines;
using test::NoSlotReport;
using test::NotFoundReport;
using test::Readable;
using test::TableHeading;

// What follows the directory report when ZUKIRA.CFG holds "MEMO,cat" and the
// file name is MEMO.TXT.
std::string FoundMemo() {
  // Lines adds the line ends, so the empty string gives the blank line between the entry list and
  // the judging line. An entry is echoed with one blank in front; the comment line of kMemoTable
  // is not echoed. The launch line ends in a blank because RunIn passes the name and the switch as
  // two arguments.
  return TableHeading() + Lines({" MEMO,cat", ""}) + JudgingLine() + FoundLine("MEMO") +
         LaunchLine("cat MEMO.TXT ");
}
// The comment line comes first, so a run that prints FoundMemo also shows that the reader passes
// over it.
const char kMemoTable[] = "'the one entry\r\nMEMO,cat\r\n";

// A run in dir (HOME and working directory) with the file name MEMO.TXT.
Result RunIn(const TempDir& dir, const Env& extra, int timeout_ms = 10000) {
  // The arguments stay fixed because FoundMemo and the expected texts of TableCase are written for
  // MEMO.TXT; another name here would change the judging and launch lines they expect.
  Options options = OptionsIn(dir, {"MEMO.TXT", "/BAT"}, extra);
  options.stdin_bytes = "k";
  options.timeout_ms = timeout_ms;
  return RunPiped(options);
}

// Both members are functions because the paths they use exist only once the test has made its own
// TempDir. The label also becomes the end of the test's name through ByLabel, so it must be unique
// in its table and made of letters, digits or underscores.
struct DirCase {
  const char* label;
  // Prepares the directory and returns the variables of the run.
  std::function<Env(const TempDir&)> setup;
  // The directory report as the program prints it.
  std::function<std::string(const TempDir&)> report;
  // True expects the file to be read and MEMO launched, false expects the not-found report. Either
  // way the run must end by itself with status 0.
  bool found;
};
// GoogleTest finds this overload by the type's namespace, so it has to stay in the same namespace
// as DirCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.label; }

class PipesConfigDir : public ::testing::TestWithParam<DirCase> {};

// setup fills the directory before the run, and report then gets the same directory, so that both
// speak of the same path. The whole output is compared, so an extra or missing line anywhere fails
// the case.
TEST_P(PipesConfigDir, ReportsTheDirectoryAndReadsTheFileThere) {
  TempDir dir;
  Env env = GetParam().setup(dir);
  Result result = RunIn(dir, env);
  ExpectCleanEnd(result);
  std::string rest = GetParam().found ? FoundMemo() : NotFoundReport();
  EXPECT_EQ(result.out, BannerLine() + GetParam().report(dir) + rest) << Readable(result.out);
}

// Works on its own copy of the path and changes nothing but the slashes: /a/cfg becomes \a\cfg,
// and with "c:" put before it c:\a\cfg.
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The variables are set in UTF-8 while the expected reports are CP932, so a value with double-byte
// characters is written twice, with Utf8 in setup and with Cp in report. Several cases plant a
// file where a wrong lookup would find it, so that the outcome tells which directory was used.
const DirCase kPipesConfigDirCases[] = {
    DirCase{"AbsolutePath",
            [](const TempDir& d) {
              d.Write("cfg/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", d / "cfg"}};
            },
            [](const TempDir& d) { return DirectoryReport(d / "cfg"); }, true},
    DirCase{"BlanksAndLowerCaseShownAsFound",
            [](const TempDir& d) {
              d.Write("cfg/zukira.cfg", kMemoTable);
              // The report repeats the value with its blanks, while the lookup works without them.
              // The file name on disk is in lower case as well.
              return Env{{"ZUKIRA", "  " + (d / "cfg") + " "}};
            },
            [](const TempDir& d) { return DirectoryReport("  " + (d / "cfg") + " "); }, true},
    DirCase{"LowerCaseHostNamesFoundWhateverTheCase",
            [](const TempDir& d) {
              d.Write("conf/zukira/zukira.cfg", kMemoTable);
              return Env{{"ZUKIRA", d / "conf/zukira"}};
            },
            [](const TempDir& d) { return DirectoryReport(d / "conf/zukira"); }, true},
    DirCase{"BlankInsideADirectoryName",
            [](const TempDir& d) {
              // A blank within the name belongs to it; the blanks that the lookup leaves out are
              // those at the ends of the value.
              d.Write("my cfg/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", d / "my cfg"}};
            },
            [](const TempDir& d) { return DirectoryReport(d / "my cfg"); }, true},
    DirCase{"TrailingFullWidthBlankDropped",
            [](const TempDir& d) {
              d.Write("cfg/ZUKIRA.CFG", kMemoTable);
              // The full-width blank is three bytes in the variable (E3 80 80) and two in the
              // report (81 40). It is still printed, though the directory is found without it.
              return Env{{"ZUKIRA", (d / "cfg") + Utf8(u8"　")}};
            },
            [](const TempDir& d) { return DirectoryReport((d / "cfg") + Cp(u8"　")); }, true},
    DirCase{"OwnSeparatorKept",
            [](const TempDir& d) {
              d.Write("cfg/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", (d / "cfg") + "\\"}};
            },
            [](const TempDir& d) { return DirectoryReport((d / "cfg") + "\\"); }, true},
    DirCase{"DriveCWithBackslashes",
            [](const TempDir& d) {
              d.Write("cfg/ZUKIRA.CFG", kMemoTable);
              // No ZUKIRA_DRIVE_C is set, yet the file is found: drive C without a mapping stands
              // for the root of the host.
              return Env{{"ZUKIRA", "c:" + Backslashed(d / "cfg")}};
            },
            [](const TempDir& d) { return DirectoryReport("c:" + Backslashed(d / "cfg")); }, true},
    DirCase{"MappedDriveAloneIsItsRoot",
            [](const TempDir& d) {
              d.Write("drive-d/ZUKIRA.CFG", kMemoTable);
              // The value has no separator after the colon, and the file is still looked for at
              // the top of the mapped directory.
              return Env{{"ZUKIRA", "d:"}, {"ZUKIRA_DRIVE_D", d / "drive-d"}};
            },
            [](const TempDir&) { return DirectoryReport("d:"); }, true},
    DirCase{"RelativeToTheWorkingDirectory",
            [](const TempDir& d) {
              d.Write("sub/cfg/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", "sub/cfg"}};
            },
            [](const TempDir&) { return DirectoryReport("sub/cfg"); }, true},
    DirCase{"OnlyBlanksMeansTheWorkingDirectory",
            [](const TempDir& d) {
              d.Write("ZUKIRA.CFG", kMemoTable);
              // Blanks are a value, unlike the empty string below. The file lies in the working
              // directory and not in .config/zukira, so finding it shows that the default
              // directory was not used.
              return Env{{"ZUKIRA", "   "}};
            },
            [](const TempDir&) { return DirectoryReport("   "); }, true},
    DirCase{"OnlyFullWidthBlanksMeansTheWorkingDirectory",
            [](const TempDir& d) {
              d.Write("ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", Utf8(u8"　 　")}};
            },
            [](const TempDir&) { return DirectoryReport(Cp(u8"　 　")); }, true},
    DirCase{"UnsetUsesTheDefaultDriveA",
            [](const TempDir& d) {
              // HOME is the test's directory, so this is where the default drive A leads. The
              // report shows the default directory as the program names it, not this host path,
              // and so needs nothing from the TempDir.
              d.Write(".config/zukira/ZUKIRA.CFG", kMemoTable);
              return Env{};
            },
            [](const TempDir&) { return DefaultDirectoryReport(); }, true},
    DirCase{"UnsetWithXdgConfigHome",
            [](const TempDir& d) {
              d.Write("xdg/zukira/ZUKIRA.CFG", kMemoTable);
              // A decoy: if this file were read in place of the one under xdg, the echoed entry
              // and the chosen command would differ from FoundMemo.
              d.Write(".config/zukira/ZUKIRA.CFG", "!OTHER!,wrong\r\n");
              return Env{{"XDG_CONFIG_HOME", d / "xdg"}};
            },
            [](const TempDir&) { return DefaultDirectoryReport(); }, true},
    DirCase{"UnsetWithEmptyHomeIsAnEmptyDisk",
            [](const TempDir&) { return Env{}; },
            [](const TempDir&) { return DefaultDirectoryReport(); }, false},
    DirCase{"EmptyValueCountsAsUnset",
            [](const TempDir& d) {
              d.Write(".config/zukira/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", ""}};
            },
            [](const TempDir&) { return DefaultDirectoryReport(); }, true},
    DirCase{"EmptyDriveMappingCountsAsUnset",
            [](const TempDir& d) {
              d.Write(".config/zukira/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA_DRIVE_A", ""}};
            },
            [](const TempDir&) { return DefaultDirectoryReport(); }, true},
    DirCase{"NameInLowerCaseIsNotTheVariable",
            [](const TempDir& d) {
              d.Write("cfg/ZUKIRA.CFG", kMemoTable);
              // Variable names are compared with their case. Were one of these taken for ZUKIRA,
              // the table in cfg would be found; instead the default directory is searched, which
              // is empty here.
              return Env{{"zukira", d / "cfg"}, {"Zukira", d / "cfg"}};
            },
            [](const TempDir&) { return DefaultDirectoryReport(); }, false},
    DirCase{"LongerNameIsNotTheVariable",
            [](const TempDir& d) {
              d.Write("cfg/ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRAX", d / "cfg"}};
            },
            [](const TempDir&) { return DefaultDirectoryReport(); }, false},
    DirCase{"ExistingDirectoryWithoutTheFile",
            [](const TempDir& d) {
              d.Mkdir("cfg");
              // A second decoy: the working directory holds a table, but once ZUKIRA names a
              // directory there is no falling back to it.
              d.Write("ZUKIRA.CFG", kMemoTable);
              return Env{{"ZUKIRA", d / "cfg"}};
            },
            [](const TempDir& d) { return DirectoryReport(d / "cfg"); }, false},
};

INSTANTIATE_TEST_SUITE_P(
    Variable, PipesConfigDir,
    ::testing::ValuesIn(kPipesConfigDirCases),
    ByLabel());

struct TableCase {
  const char* label;
  std::string file;
  // Everything the run prints after the heading, not just the echoed entries: the judging line and
  // the outcome for MEMO.TXT belong to it too.
  std::string after_heading;  // CP932 lines
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

class PipesConfigTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(PipesConfigTable, ListsTheEntriesUnderTheHeading) {
  TempDir dir;
  dir.Write("cfg/ZUKIRA.CFG", GetParam().file);
  Result result = RunIn(dir, {{"ZUKIRA", dir / "cfg"}});
  ExpectCleanEnd(result);
  EXPECT_EQ(result.out,
            BannerLine() + DirectoryReport(dir / "cfg") + TableHeading() + GetParam().after_heading)
      << Readable(result.out);
}

// Gives H1,C1 to Hn,Cn, names that do not match MEMO.TXT. The capacity case puts MEMO,cat after 25
// of them, as entry 26: the list stops at 18, so the run ends in the no-slot report although a
// matching line stands in the file.
std::string ManyEntries(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) file += "H" + std::to_string(i) + ",C" + std::to_string(i) + "\r\n";
  return file;
}

// The echo of the first count lines of ManyEntries, a blank before each; the two formats must be
// changed together.
std::string ManyEchoes(int count) {
  std::string echoes;
  for (int i = 1; i <= count; ++i) {
    echoes += " H" + std::to_string(i) + ",C" + std::to_string(i) + "\r\n";
  }
  return echoes;
}

// In MixedLines a comment mark counts at the very start of a line, so " rem MEMO,x" is an entry,
// echoed with two blanks. A lone CR ends a line; a lone LF does not, and is shown as CR LF inside
// the README entry. The empty line after the doubled CR gives no entry. The first comma splits
// name from command, so MEMO runs "cat,with,commas", and the last line counts without a line end.
// In EndOfFileMarkFirst the byte 1A ends the file before its entry.
const TableCase kPipesConfigTableCases[] = {
    TableCase{"EmptyFile", "", EmptyTableReport()},
    TableCase{"EndOfFileMarkFirst", "\x1a" "MEMO,cat\r\n", EmptyTableReport()},
    TableCase{"OnlyCommentsAndLinesWithoutComma",
              "' MEMO,cat\r\nREM MEMO,cat\r\n\r\nno comma here\r\n", EmptyTableReport()},
    TableCase{"MixedLines",
              "'comment, with comma\r\nREM also,comment\r\n rem MEMO,x\rREADME , less -R\n"
              "still the same line\r\r\nMEMO,cat,with,commas\r\nlast,line",
              Lines({"  rem MEMO,x", " README , less -R\r\nstill the same line",
                     " MEMO,cat,with,commas", " last,line"}) +
                  "\r\n" + JudgingLine() + FoundLine("MEMO") +
                  LaunchLine("cat,with,commas MEMO.TXT ")},
    TableCase{"EighteenEntriesThenTheCapacityNotice", ManyEntries(25) + "MEMO,cat\r\n",
              ManyEchoes(18) + CapacityNotice() + "\r\n" + JudgingLine() + NoSlotReport()},
};

INSTANTIATE_TEST_SUITE_P(
    Files, PipesConfigTable,
    ::testing::ValuesIn(kPipesConfigTableCases),
    ByLabel());

// One failed open of ZUKIRA.CFG: how the test makes it, the directory report
// the program prints before it, and the error number that stops the run.
struct OpenCase {
  const char* label;
  std::function<Env(const TempDir&)> setup;
  std::function<std::string(const TempDir&)> report;
  int error;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.label; }

class PipesConfigOpen : public ::testing::TestWithParam<OpenCase> {};

// The expected output has no table heading, as the open fails before it is printed. ExpectStop
// also demands that nothing follows the stop report.
TEST_P(PipesConfigOpen, StopsWithTheErrorNumber) {
  TempDir dir;
  Env env = GetParam().setup(dir);
  // A shorter limit than RunIn's default, so that an open that blocks shows up as a failure within
  // 8 seconds.
  Result result = RunIn(dir, env, 8000);
  ExpectStop(result, BannerLine() + GetParam().report(dir), GetParam().error);
  // The run stopped before the launch step, so there must be no script.
  EXPECT_FALSE(ReadFile(dir / "ZUKIRAEX.BAT").has_value());
}

// For the unmapped drive B the separator decides: "B:\" gives 76 and "B:ソ" gives 68. In CP932 ソ is
// 83 5C, and its second byte equals a backslash, so looking at the last byte alone would take the
// name for one that ends in a separator. The two device names need no files and give 68 in either
// case.
const OpenCase kPipesConfigOpenCases[] = {
    OpenCase{"MissingDirectory",
             [](const TempDir& d) { return Env{{"ZUKIRA", d / "missing"}}; },
             [](const TempDir& d) { return DirectoryReport(d / "missing"); }, 76},
    OpenCase{"FileWhereADirectoryShouldBe",
             [](const TempDir& d) {
               d.Write("plain", "MEMO,cat\r\n");
               return Env{{"ZUKIRA", d / "plain"}};
             },
             [](const TempDir& d) { return DirectoryReport(d / "plain"); }, 76},
    OpenCase{"UnmappedDriveWithSeparator",
             [](const TempDir&) { return Env{{"ZUKIRA", "B:\\"}}; },
             [](const TempDir&) { return DirectoryReport("B:\\"); }, 76},
    OpenCase{"UnmappedDriveWithoutSeparator",
             [](const TempDir&) { return Env{{"ZUKIRA", Utf8(u8"B:ソ")}}; },
             [](const TempDir&) { return DirectoryReport(Cp(u8"B:ソ")); }, 68},
    OpenCase{"DriveAMappedToAMissingDirectory",
             [](const TempDir& d) {
               // A valid table at the default place, to show that a mapping of drive A replaces
               // that place even when its directory is missing.
               d.Write(".config/zukira/ZUKIRA.CFG", kMemoTable);
               return Env{{"ZUKIRA_DRIVE_A", d / "missing"}};
             },
             [](const TempDir&) { return DefaultDirectoryReport(); }, 71},
    OpenCase{"DriveMappedToARegularFile",
             [](const TempDir& d) {
               d.Write("disk.img", "MEMO,cat\r\n");
               // The same kind of object gives another number by another way: a regular file
               // mapped as a drive gives 72, while one named directly by ZUKIRA, as in the case
               // above with "plain", gives 76.
               return Env{{"ZUKIRA", "B:\\"}, {"ZUKIRA_DRIVE_B", d / "disk.img"}};
             },
             [](const TempDir&) { return DirectoryReport("B:\\"); }, 72},
    OpenCase{"DirectoryNamedLikeTheFile",
             [](const TempDir& d) {
               d.Mkdir("cfg/ZUKIRA.CFG");
               return Env{{"ZUKIRA", d / "cfg"}};
             },
             [](const TempDir& d) { return DirectoryReport(d / "cfg"); }, 75},
    OpenCase{"FifoNamedLikeTheFile",
             [](const TempDir& d) {
               d.Mkdir("cfg");
               // Opening a FIFO for reading normally waits for a writer, and none comes here, so
               // the run must give its error without such a wait. EXPECT is used since ASSERT
               // cannot stand in a function that returns a value.
               EXPECT_EQ(mkfifo((d / "cfg/ZUKIRA.CFG").c_str(), 0644), 0);
               return Env{{"ZUKIRA", d / "cfg"}};
             },
             [](const TempDir& d) { return DirectoryReport(d / "cfg"); }, 68},
    OpenCase{"WildcardInTheDirectory",
             [](const TempDir& d) {
               // A directory of exactly this name exists and holds the table, so the error comes
               // from the wildcard character and not from a failed lookup.
               d.Write("c*g/ZUKIRA.CFG", kMemoTable);
               return Env{{"ZUKIRA", d / "c*g"}};
             },
             [](const TempDir& d) { return DirectoryReport(d / "c*g"); }, 64},
    OpenCase{"QuestionMarkInTheDirectory",
             [](const TempDir& d) {
               d.Write("cfg/ZUKIRA.CFG", kMemoTable);
               // The pattern would match the directory cfg if it were expanded; the run must
               // refuse it instead.
               return Env{{"ZUKIRA", d / "cf?"}};
             },
             [](const TempDir& d) { return DirectoryReport(d / "cf?"); }, 64},
    OpenCase{"DeviceName",
             [](const TempDir&) { return Env{{"ZUKIRA", "CONS:"}}; },
             [](const TempDir&) { return DirectoryReport("CONS:"); }, 68},
    OpenCase{"DeviceNameLowerCase",
             [](const TempDir&) { return Env{{"ZUKIRA", "lpt1:"}}; },
             [](const TempDir&) { return DirectoryReport("lpt1:"); }, 68},
};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PipesConfigOpen,
    ::testing::ValuesIn(kPipesConfigOpenCases),
    ByLabel());

// Only a write lock held by another process is a sharing violation: a write
// lock needs write access, while a flock lock or a read lock can be taken by
// anyone who may read the file.
TEST(PipesConfigLock, OnlyAWriteLockGivesSeventy) {
  struct Case {
    const char* label;
    std::function<bool(int fd)> lock;  // on a descriptor open for reading and writing
    bool refused;
  };
  // Makes a function that locks the whole file without waiting. It returns a lambda holding copies
  // of command and type, so it can be called after this one has returned.
  auto fcntl_lock = [](int command, short type) {
    return [command, type](int fd) {
      // The zeroed fields matter: a length of 0 reaches to the end of the file however long it is,
      // and the F_OFD commands require l_pid to be 0.
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      return fcntl(fd, command, &lock) == 0;
    };
  };
  // The locks are held by the test process, so for the run they are another process's. The F_SETLK
  // kind belongs to the process and the F_OFD_SETLK kind to the open file; both are tried, as the
  // outcome must depend on read or write and not on the owner.
  const std::vector<Case> cases = {
      {"an exclusive flock lock", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }, false},
      {"a shared flock lock", [](int fd) { return flock(fd, LOCK_SH | LOCK_NB) == 0; }, false},
      {"a process's read lock", fcntl_lock(F_SETLK, F_RDLCK), false},
      {"an open file's read lock", fcntl_lock(F_OFD_SETLK, F_RDLCK), false},
      {"a process's write lock", fcntl_lock(F_SETLK, F_WRLCK), true},
      {"an open file's write lock", fcntl_lock(F_OFD_SETLK, F_WRLCK), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.Write("cfg/ZUKIRA.CFG", kMemoTable);
    // Opened for writing because fcntl grants a write lock on no other descriptor. Close-on-exec
    // keeps this descriptor out of the program that is run.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(c.lock(fd));
    Result result = RunIn(dir, {{"ZUKIRA", dir / "cfg"}});
    // Closing releases the lock, so it has to come after the run. While a process lock is held,
    // this process must not open and close the same file elsewhere either, since closing any
    // descriptor of it drops the lock.
    close(fd);
    if (c.refused) {
      ExpectStop(result, BannerLine() + DirectoryReport(dir / "cfg"), 70);
    } else {
      ExpectCleanEnd(result);
      EXPECT_EQ(result.out, BannerLine() + DirectoryReport(dir / "cfg") + FoundMemo());
    }
  }
}

TEST(PipesConfigAccess, UnreadableFileGivesSeventyFive) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  std::string path = dir.Write("cfg/ZUKIRA.CFG", kMemoTable);
  // Mode 0 shuts out the owner too, so the open fails although the file is there and its directory
  // can be searched. The number is the one a directory of that name gives.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  Result result = RunIn(dir, {{"ZUKIRA", dir / "cfg"}});
  ExpectStop(result, BannerLine() + DirectoryReport(dir / "cfg"), 75);
}

// A line of 64 MiB is far beyond what a text can hold: the reader stops with
// error 14 after the heading, without holding the line in memory.
TEST(PipesConfigHugeLine, StopsWithFourteenInLittleMemory) {
  TempDir dir;
  dir.Mkdir("cfg");
  {
    int fd = open((dir / "cfg/ZUKIRA.CFG").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Written 1024 times, 64 KiB make the 64 MiB without the test holding them at once. With
    // "MEMO," in front the file is 67,108,869 bytes, one line with no line end. The comma keeps
    // the line from being passed over as one without an entry.
    std::string chunk(64 * 1024, 'A');
    chunk[0] = 'M';
    ASSERT_EQ(write(fd, "MEMO,", 5), 5);
    for (int i = 0; i < 1024; ++i) {
      // A short write fails the test here, rather than leaving a smaller file that would no longer
      // test the limit.
      ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    close(fd);
  }
  // One minute instead of ten seconds, to leave time for reading a file of this size.
  Result result = RunIn(dir, {{"ZUKIRA", dir / "cfg"}}, 60000);
  // The heading is expected but no echo, as the error comes while the first line is still being
  // read.
  ExpectStop(result, BannerLine() + DirectoryReport(dir / "cfg") + TableHeading(), 14);
  // The field starts at 0, which would meet the upper bound below, so a peak that was not filled
  // in has to fail here. That bound is 16 MiB, a quarter of the line's length.
  EXPECT_GT(result.max_rss_kb, 0);
#if !defined(__SANITIZE_ADDRESS__)
  // (Under AddressSanitizer the shadow memory alone passes this figure.)
  EXPECT_LT(result.max_rss_kb, 16 * 1024);
#endif
}

}  // namespace
}  // namespace zukira::e2e
