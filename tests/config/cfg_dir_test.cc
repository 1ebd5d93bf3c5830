// The configuration directory: the two report lines, shown before the value
// is touched, and CfgDir left normalised with its separator, as the open of
// the configuration file shows.
#include "config/cfg_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/environment.h"
#include "flow/program.h"
#include "runtime/run.h"
#include "runtime/trap.h"
#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::FakeDos;
using test::BannerLine;
using test::Cp;
using test::DefaultDirectoryReport;
using test::DirectoryReport;
using test::kWideBlank;
using test::Lines;
using test::Readable;
using test::StopReportHead;
using test::TrapLine;

const std::string kSo = "\x83\x5C";  // ソ: its second byte is 0x5C

// A start by the wrapper with the environment given; one key answers the
// report that a missing file brings.
FakeDos Machine(std::vector<std::string> environment) {
  FakeDos dos;
  dos.tail = "MEMO.TXT /BAT";
  dos.environment = std::move(environment);
  dos.TypeDuringWait("x");
  return dos;
}

// Cuts the five characters "Open " from each matching log entry and keeps the log's order, so
// comparing the result with a list of one fails for a second open as well as for none.
std::vector<std::string> Opens(const FakeDos& dos) {
  std::vector<std::string> opens;
  for (const std::string& entry : dos.log) {
    if (entry.starts_with("Open ")) opens.push_back(entry.substr(5));
  }
  return opens;
}

// Compares just the start of the output, because the missing-file report follows the directory
// lines, but compares the whole list of opens. The machines passed here hold no configuration
// file; the attempt to open it is in the log all the same, under the DOS path that CfgDir and
// ZUKIRA.CFG make together.
void ExpectReportThenOpen(FakeDos& dos, const std::string& report,
                          const std::string& opened, const char* name) {
  EXPECT_EQ(RunProgram(dos), 0) << name;
  std::string want = BannerLine() + report;
  EXPECT_EQ(dos.out.substr(0, want.size()), want)
      << name << "\n got: " << Readable(dos.out) << "\nwant: " << Readable(want);
  EXPECT_EQ(Opens(dos), std::vector<std::string>{opened}) << name;
}

// The value is printed before it is trimmed and upper-cased, so " c:\tools " must appear with its
// blanks and in lower case. A value of three blanks still counts as set and brings these lines,
// not the default ones.
TEST(CfgDirReport, SetVariableShowsTheValueAsFound) {
  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"plain directory", "C:\\TOOLS"},
      {"blanks and lower case", " c:\\tools "},
      {"full-width blanks", kWideBlank + "c:\\tools" + kWideBlank},
      {"equals and more blanks", "  a=b  "},
      {"blanks only", "   "},
  };
  for (const Case& c : cases) {
    FakeDos dos = Machine({"PATH=/bin", "ZUKIRA=" + c.value});
    EXPECT_EQ(RunProgram(dos), 0);
    std::string want = BannerLine() + DirectoryReport(c.value);
    EXPECT_EQ(dos.out.substr(0, want.size()), want)
        << c.name << "\n got: " << Readable(dos.out);
  }
}

TEST(CfgDirReport, UnsetVariableShowsTheDefaultLines) {
  const std::vector<std::string> environments[] = {
      {"PATH=/bin"},
      {},
      {"ZUKIRA="},                     // set to nothing counts as unset
      {"zukira=C:\\TOOLS"},            // the name in another case
      {"Zukira=C:\\TOOLS", "ZUKIRAX=C:\\TOOLS", "ZUKIRA =C:\\TOOLS"},
  };
  for (const auto& environment : environments) {
    FakeDos dos = Machine(environment);
    // The empty environment has no first entry to serve as a label, so the condition keeps
    // environment[0] from reading past the end.
    ExpectReportThenOpen(dos, DefaultDirectoryReport(), "A:\\ZUKIRA.CFG",
                         environment.empty() ? "(empty)" : environment[0].c_str());
  }
}

// An entry with an empty value ends the search like any other match, so C:\TOOLS is not reached
// and the empty value leads to the default directory A:\.
TEST(CfgDirReport, EmptyFirstEntryHidesALaterOne) {
  FakeDos dos = Machine({"ZUKIRA=", "ZUKIRA=C:\\TOOLS"});
  ExpectReportThenOpen(dos, DefaultDirectoryReport(), "A:\\ZUKIRA.CFG", "empty first");
}

TEST(CfgDirReport, CfgDirIsNormalisedWithItsSeparator) {
  struct Case {
    const char* name;
    std::string value;
    std::string opened;  // CfgDir followed by ZUKIRA.CFG
  };
  const Case cases[] = {
      {"separator added", "C:\\TOOLS", "C:\\TOOLS\\ZUKIRA.CFG"},
      {"blanks and lower case", " c:\\tools ", "C:\\TOOLS\\ZUKIRA.CFG"},
      {"separator kept single", "C:\\TOOLS\\", "C:\\TOOLS\\ZUKIRA.CFG"},
      {"a drive alone", "C:", "C:\\ZUKIRA.CFG"},
      {"a drive in lower case", "d:", "D:\\ZUKIRA.CFG"},
      {"a relative directory", "CFG", "CFG\\ZUKIRA.CFG"},
      {"only half-width blanks", "   ", "ZUKIRA.CFG"},
      {"only full-width blanks", kWideBlank + " " + kWideBlank, "ZUKIRA.CFG"},
      {"full-width blank at the end", "C:\\TOOLS" + kWideBlank,
       "C:\\TOOLS\\ZUKIRA.CFG"},
      {"full-width letters upper-cased", "C:\\\x82\x81\x82\x82",
       "C:\\\x82\x60\x82\x61\\ZUKIRA.CFG"},
      {"ending in a double-byte 0x5C", "C:\\" + kSo, "C:\\" + kSo + "ZUKIRA.CFG"},
      {"ending in a slash", "C:/TOOLS/", "C:/TOOLS/\\ZUKIRA.CFG"},
      {"ending in a colon", "C:\\TOOLS:", "C:\\TOOLS:\\ZUKIRA.CFG"},
  };
  for (const Case& c : cases) {
    FakeDos dos = Machine({"ZUKIRA=" + c.value});
    ExpectReportThenOpen(dos, DirectoryReport(c.value), c.opened, c.name);
  }
}

TEST(CfgDirReport, RelativeAndEmptyDirectoriesAreLookedUpFromTheCwd) {
  const std::string config = "MEMO,TYPE\r\n";
  {
    FakeDos dos = Machine({"ZUKIRA=cfg"});
    dos.tree.AddFile("/work/CFG/ZUKIRA.CFG", config);
    EXPECT_EQ(RunProgram(dos), 0);
    EXPECT_EQ(dos.bytes_read["/work/CFG/ZUKIRA.CFG"], config.size());
    EXPECT_NE(dos.out.find(Cp(u8"[発見/MEMO]")), std::string::npos)
        << Readable(dos.out);
  }
  {
    // One full-width and two half-width blanks trim to an empty CfgDir, so the bare file name is
    // looked up in /work. The found line shows that the entry read there was also used for
    // MEMO.TXT.
    FakeDos dos = Machine({"ZUKIRA=" + kWideBlank + "  "});
    dos.tree.AddFile("/work/ZUKIRA.CFG", config);
    EXPECT_EQ(RunProgram(dos), 0);
    EXPECT_EQ(dos.bytes_read["/work/ZUKIRA.CFG"], config.size());
    EXPECT_NE(dos.out.find(Cp(u8"[発見/MEMO]")), std::string::npos)
        << Readable(dos.out);
  }
}

TEST(CfgDirReport, DefaultDirectoryIsTheRootOfDriveA) {
  FakeDos dos = Machine({});
  // Index 0 is drive A, so A:\ZUKIRA.CFG is read from /floppy. The 11 bytes expected below are
  // MEMO,TYPE with its CR and LF.
  dos.drives.roots[0] = "/floppy";
  dos.tree.AddFile("/floppy/ZUKIRA.CFG", "MEMO,TYPE\r\n");
  EXPECT_EQ(RunProgram(dos), 0);
  EXPECT_EQ(dos.bytes_read["/floppy/ZUKIRA.CFG"], 11u);
}

// ResolveCfgDir on its own, as the main sequence calls it.
TEST(ResolveCfgDir, LeavesCfgDirAndPrintsOnlyItsTwoLines) {
  struct Case {
    std::vector<std::string> environment;
    std::string want_dir;
    std::string want_out;
  };
  const Case cases[] = {
      {{"ZUKIRA= c:\\tools "}, "C:\\TOOLS\\", DirectoryReport(" c:\\tools ")},
      {{"ZUKIRA=" + kWideBlank}, "", DirectoryReport(kWideBlank)},
      {{"ZUKIRA=C:\\" + kSo}, "C:\\" + kSo, DirectoryReport("C:\\" + kSo)},
      {{}, "A:\\", DefaultDirectoryReport()},
  };
  for (const Case& c : cases) {
    FakeDos dos;
    dos.environment = c.environment;
    // The name is qualified because a test body is a member of a class derived from testing::Test,
    // whose own Run would be found first.
    zukira::Run run(dos);
    run.con.SetUp();
    ArmErrorTrap(run);
    ResolveCfgDir(run, "ZUKIRA");
    EXPECT_EQ(run.state.CfgDir, c.want_dir);
    // Equality, not a comparison of the start: setting up the console and arming the trap must add
    // no output to the two lines.
    EXPECT_EQ(dos.out, c.want_out) << Readable(dos.out);
    EXPECT_EQ(run.state.ErrNo, 0);
    // The same directory without a run, as the wrapper's check looks for it.
    EXPECT_EQ(CfgDirFor(LookupEnvironment(c.environment, "ZUKIRA")), c.want_dir);
  }
}

// With both variables set, the name passed in decides which one is read and which name the report
// shows. The report keeps c:\cfg as typed, while CfgDir gets the normalised C:\CFG\.
TEST(ResolveCfgDir, NameGivenIsShownInTheReport) {
  FakeDos dos;
  dos.environment = {"ZUKIRA=C:\\X", "CFG=c:\\cfg"};
  zukira::Run run(dos);
  run.con.SetUp();
  ArmErrorTrap(run);
  ResolveCfgDir(run, "CFG");
  EXPECT_EQ(run.state.CfgDir, "C:\\CFG\\");
  EXPECT_EQ(dos.out, Lines({Cp(u8"  [環境変数 CFGにより、CFGﾃﾞｨﾚｸﾄﾘ が指定されました]"),
                            Cp(u8"  [CFGﾃﾞｨﾚｸﾄﾘ : c:\\cfg]")}))
      << Readable(dos.out);
}

// An empty name, a name with a blank and a name with an equals sign each raise error 5. With the
// trap armed, the error prints the trap line and the stop report, then leaves as ProgramEnded;
// ErrNo still holds the number afterwards.
TEST(ResolveCfgDir, BadVariableNameStopsWithError5) {
  for (const char* name : {"", "ZUKIRA ", "ZU=KIRA"}) {
    FakeDos dos;
    dos.environment = {"ZUKIRA=C:\\X"};
    zukira::Run run(dos);
    run.con.SetUp();
    ArmErrorTrap(run);
    EXPECT_THROW(ResolveCfgDir(run, name), platform::ProgramEnded) << "\"" << name << "\"";
    EXPECT_EQ(run.state.ErrNo, 5);
    std::string want = TrapLine(5) + StopReportHead();
    EXPECT_EQ(dos.out.substr(0, want.size()), want) << Readable(dos.out);
  }
}

}  // namespace
}  // namespace zukira
