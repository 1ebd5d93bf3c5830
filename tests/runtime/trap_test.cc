// The error trap: error 53 resumes quietly with CfgMissing set; every other
// number prints the trap line and stops with the stop report and, when both
// standard streams are the console, the closing prompt. An error raised while
// the trap itself runs is not trapped and gives the untrapped-error report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors/basic_error.h"
#include "runtime/run.h"
#include "runtime/step.h"
#include "runtime/trap.h"
#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira::test {
namespace {

using platform::DosError;
using platform::FakeDos;
using platform::KeyRole;
using platform::KeyStroke;

const std::string kTrapText = TrapText();
const std::string kClosingPrompt = ClosingPrompt();
const std::string kStop = StopReportHead();
const KeyStroke kCtrlCopy{KeyRole::kCtrlCopy, "\x10"};

bool IsHexDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  });
}

// "line=0  module=" + 8 characters + " at address " + HHHH:HHHH + CR LF.
bool IsLocationLine(std::string_view line) {
  constexpr std::string_view kHead = "line=0  module=";
  constexpr std::string_view kAt = " at address ";
  if (line.size() != kHead.size() + 8 + kAt.size() + 9 + 2) return false;
  if (!line.starts_with(kHead) || !line.ends_with("\r\n")) return false;
  std::string_view module = line.substr(kHead.size(), 8);
  if (module.find_first_of("\r\n") != std::string_view::npos) return false;
  std::string_view rest = line.substr(kHead.size() + 8);
  if (!rest.starts_with(kAt)) return false;
  std::string_view address = rest.substr(kAt.size(), 9);
  return IsHexDigits(address.substr(0, 4)) && address[4] == ':' &&
         IsHexDigits(address.substr(5, 4));
}

// The output is `before` (which ends with the trap line), the stop report
// and, when asked for, the closing prompt; nothing else.
void ExpectStopReport(const std::string& out, const std::string& before,
                      bool prompt) {
  ASSERT_TRUE(out.starts_with(before + kStop))
      << "got:\n" << Readable(out) << "\nwant first:\n" << Readable(before + kStop);
  std::string rest = out.substr(before.size() + kStop.size());
  std::size_t end = rest.find("\r\n");
  ASSERT_NE(end, std::string::npos) << Readable(rest);
  EXPECT_TRUE(IsLocationLine(rest.substr(0, end + 2))) << Readable(rest);
  EXPECT_EQ(rest.substr(end + 2), prompt ? kClosingPrompt : "") << Readable(rest);
}

// The start of every dispatch: the banner and the directory report.
std::string Started(const std::string& value) { return BannerLine() + DirectoryReport(value); }
std::string StartedByDefault() { return BannerLine() + DefaultDirectoryReport(); }

const std::string kHeading = TableHeading();
const std::string kCatchAll = "!OTHER!,cat\r\n";

// The dispatch with kCatchAll up to the report of the chosen slot.
std::string ChosenCatchAll() { return CatchAllChosen("/work/cfg"); }

void SetEnvironment(FakeDos& dos, const std::string& name,
                    const std::string& value) {
  std::erase_if(dos.environment, [&](const std::string& entry) {
    return entry.starts_with(name + "=");
  });
  dos.environment.push_back(name + "=" + value);
}

// --- Error 53 -----------------------------------------------------------------

TEST(TrapTest, MissingConfigurationFileGivesTheNotFoundReportOnly) {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT");  // no ZUKIRA.CFG
  dos.TypeDuringWait(std::string("x"));
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out, Started("/work/cfg") + NotFoundReport()) << Readable(dos.out);
  EXPECT_EQ(dos.closing_prompts, 0);
  EXPECT_FALSE(dos.stalled);
  EXPECT_TRUE(dos.executed.empty());
  EXPECT_FALSE(dos.keyboard_handler_installed);
}

TEST(TrapTest, DefaultDriveWithoutADiskIsAMissingFile) {
  // Drive A: by its default mapping, its directory not made yet: an empty
  // disk, so the file is not found.
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kCatchAll);
  dos.environment = {"PATH=/bin"};
  dos.drives.roots[0] = "/home/me/.config/zukira";
  dos.drives.a_by_default = true;
  dos.TypeDuringWait(std::string("x"));
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_TRUE(dos.out.starts_with(StartedByDefault() + NotFoundLine()))
      << Readable(dos.out);
  EXPECT_EQ(dos.out.find(kTrapText), std::string::npos);
}

// A run whose steps are driven one by one, the trap armed.
class DirectRunTest : public ::testing::Test {
 protected:
  DirectRunTest() : run_(dos_) {
    run_.con.SetUp();
    ArmErrorTrap(run_);
  }

  FakeDos dos_;
  zukira::Run run_;
};

TEST_F(DirectRunTest, Error53ResumesWithTheNextStep) {
  bool rest_of_failing_step = false;
  bool next_step = false;
  Step(run_, [&] {
    Raise(err::kFileNotFound);
    rest_of_failing_step = true;
  });
  Step(run_, [&] { next_step = true; });
  EXPECT_FALSE(rest_of_failing_step);
  EXPECT_TRUE(next_step);
  EXPECT_EQ(run_.state.CfgMissing, 1);
  EXPECT_EQ(run_.state.ErrNo, 53);
  EXPECT_EQ(run_.trap.current_error, 0);
  EXPECT_FALSE(run_.trap.active);
  EXPECT_EQ(dos_.out, "");
}

TEST_F(DirectRunTest, LaterErrorsAreTrappedAgainTheSameWay) {
  Step(run_, [] { Raise(err::kFileNotFound); });
  run_.state.CfgMissing = 0;
  Step(run_, [] { Raise(err::kFileNotFound); });
  EXPECT_EQ(run_.state.CfgMissing, 1);
  EXPECT_EQ(dos_.out, "");
  // A third error, of another number, is trapped too: the trap line, not
  // the untrapped report.
  dos_.TypeDuringWait(std::string("x"));
  EXPECT_THROW(Step(run_, [] { Raise(err::kPathNotFound); }), platform::ProgramEnded);
  ExpectStopReport(dos_.out, TrapLine(76), true);
}

// The untrapped-error report says why the error was not trapped and names
// it: CR LF, the message, CR LF, the location line; then the end after a
// report.
TEST(TrapTest, UntrappedReportSaysWhyAndNamesTheError) {
  struct Case {
    const char* name;
    bool armed;
    bool in_trap;
    std::int16_t number;
    std::string message;
  };
  const Case cases[] = {
      {"raised while the trap runs", true, true, 24,
       Cp(u8"エラー処理中にエラーが起きました NO.24")},
      {"raised before the trap is armed", false, false, 76,
       Cp(u8"エラー処理の準備前にエラーが起きました NO.76")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos;
    dos.stdout_console = false;
    zukira::Run run(dos);
    run.con.SetUp();
    if (c.armed) ArmErrorTrap(run);
    run.trap.active = c.in_trap;
    try {
      Step(run, [&] { Raise(c.number); });
      ADD_FAILURE() << "the run went on";
    } catch (const platform::ProgramEnded& end) {
      EXPECT_EQ(end.code, 0);
    }
    std::string head = "\r\n" + c.message + "\r\n";
    ASSERT_TRUE(dos.out.starts_with(head)) << Readable(dos.out);
    EXPECT_TRUE(IsLocationLine(dos.out.substr(head.size()))) << Readable(dos.out);
  }
}

TEST(TrapTest, EveryOtherNumberPrintsItsTrapLineAndStops) {
  const std::int16_t kNumbers[] = {5,  7,  9,  14, 24, 25, 27, 57,
                                   64, 68, 70, 71, 72, 75, 76};
  for (std::int16_t number : kNumbers) {
    SCOPED_TRACE("error " + std::to_string(number));
    FakeDos dos;
    dos.TypeDuringWait(std::string("x"));
    zukira::Run run(dos);
    run.con.SetUp();
    ArmErrorTrap(run);
    bool next_step = false;
    try {
      Step(run, [&] { Raise(number); });
      Step(run, [&] { next_step = true; });
      ADD_FAILURE() << "the run went on";
    } catch (const platform::ProgramEnded& end) {
      EXPECT_EQ(end.code, 0);
    }
    EXPECT_FALSE(next_step);
    EXPECT_EQ(run.state.CfgMissing, 1);
    EXPECT_EQ(run.state.ErrNo, number);
    // The end after a report: the closing prompt, and the console restored.
    ExpectStopReport(dos.out, TrapLine(number), true);
    EXPECT_FALSE(dos.keyboard_handler_installed);
  }
}

TEST(TrapTest, SlotOutsideTheHeadTableStopsWithError9) {
  const std::int16_t kSlots[] = {0, 20};
  for (std::int16_t slot : kSlots) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    FakeDos dos;
    dos.TypeDuringWait(std::string("x"));
    zukira::Run run(dos);
    run.con.SetUp();
    ArmErrorTrap(run);
    EXPECT_THROW(Step(run, [&] { (void)run.state.HeadTable.HeadOf(slot); }),
                 platform::ProgramEnded);
    ExpectStopReport(dos.out, TrapLine(9), true);
    EXPECT_FALSE(dos.stalled);
  }
}

// --- Real causes of every number, in whole runs ---------------------------------

struct StopCase {
  const char* name;
  void (*set_up)(FakeDos&);
  std::string before_trap_line;  // the output before the trap line
  int number;
  bool interpreter_asked = false;  // the launch step got as far as Execute
};

const std::string kLongName(103, 'A');

std::vector<StopCase> StopCases() {
  const std::string dir = Started("/work/cfg");
  return {
      {"directory of the path missing",
       [](FakeDos& d) { SetEnvironment(d, "ZUKIRA", "/work/nothere"); },
       Started("/work/nothere"), 76},
      {"unmapped drive with a separator",
       [](FakeDos& d) { SetEnvironment(d, "ZUKIRA", "Q:\\CFG"); },
       Started("Q:\\CFG"), 76},
      {"the name is a directory",
       [](FakeDos& d) {
         d.tree.Remove("/work/cfg/ZUKIRA.CFG");
         d.tree.AddDirectory("/work/cfg/ZUKIRA.CFG");
       },
       dir, 75},
      {"access denied",
       [](FakeDos& d) {
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG",
                        {platform::HostTree::Kind::kDenied, "", false, {}});
       },
       dir, 75},
      {"locked by another process",
       [](FakeDos& d) { d.tree.Find("/work/cfg/ZUKIRA.CFG")->locked = true; },
       dir, 70},
      {"device name", [](FakeDos& d) { SetEnvironment(d, "ZUKIRA", "lpt1:"); },
       Started("lpt1:"), 68},
      {"a FIFO",
       [](FakeDos& d) {
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG",
                        {platform::HostTree::Kind::kSpecial, "", false, {}});
       },
       dir, 68},
      {"unknown drive relative to its directory",
       [](FakeDos& d) { SetEnvironment(d, "ZUKIRA", "Q:CFG"); },
       Started("Q:CFG"), 68},
      {"wildcard in the path",
       [](FakeDos& d) { SetEnvironment(d, "ZUKIRA", "/work/c*g"); },
       Started("/work/c*g"), 64},
      {"drive A: not ready",
       [](FakeDos& d) {
         d.environment = {"PATH=/bin"};
         d.drives.roots[0] = "/media/floppy";
       },
       StartedByDefault(), 71},
      {"unknown medium",
       [](FakeDos& d) {
         SetEnvironment(d, "ZUKIRA", "D:\\");
         d.tree.AddFile("/work/disk.img", "");
         d.drives.roots[3] = "/work/disk.img";
       },
       Started("D:\\"), 72},
      {"device error at the open",
       [](FakeDos& d) {
         d.tree.AddNode("/work/cfg/ZUKIRA.CFG",
                        {platform::HostTree::Kind::kError, "", false, {}});
       },
       dir, 57},
      {"read error at the first read",
       [](FakeDos& d) { d.tree.Find("/work/cfg/ZUKIRA.CFG")->read_error_at = 0; },
       dir + kHeading, 57},
      {"read error inside the second line",
       [](FakeDos& d) {
         SetConfig(d, "MEMO,cat\r\n!OTHER!,less\r\n");
         d.tree.Find("/work/cfg/ZUKIRA.CFG")->read_error_at = 14;
       },
       dir + kHeading + " MEMO,cat\r\n", 57},
      {"configuration line past the text limit",
       [](FakeDos& d) { SetConfig(d, std::string(32768, 'A') + ",cat\r\n"); },
       dir + kHeading, 14},
      {"command tail past the text limit",
       [](FakeDos& d) { d.tail = std::string(32768, 'a') + " /BAT"; },
       BannerLine(), 14},
      {"launch line too long for the interpreter",
       [](FakeDos& d) { d.tail = kLongName + " /BAT"; },
       // "実行します>" and "cat " fill 15 columns; the line wraps at 80.
       ChosenCatchAll() + LaunchPrefix() + "cat " + kLongName.substr(0, 65) +
           "\r\n" + kLongName.substr(65) + " \r\n",
       5},
      {"interpreter refused",
       [](FakeDos& d) { d.environment.push_back("COMSPEC=C:\\BIN\\NONE.EXE"); },
       ChosenCatchAll() + LaunchLine("cat MEMO.TXT "), 5, true},
      {"no memory for the interpreter",
       [](FakeDos& d) {
         d.environment.push_back("COMSPEC=C:\\BIN\\SHELL.EXE");
         d.programs["C:\\BIN\\SHELL.EXE"] = DosError::kNotEnoughMemory;
       },
       ChosenCatchAll() + LaunchLine("cat MEMO.TXT "), 7, true},
  };
}

TEST(TrapTest, EachCauseStopsWithItsNumber) {
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(std::string(c.name) + ", error " + std::to_string(c.number));
    FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kCatchAll);
    dos.tree.AddFile("/work/ZUKIRAEX.BAT", "old line\r\n");
    c.set_up(dos);
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    ExpectStopReport(dos.out, c.before_trap_line + TrapLine(c.number), true);
    EXPECT_EQ(dos.closing_prompts, 1);
    EXPECT_FALSE(dos.stalled);
    // No launch script: an earlier one stays as it was.
    EXPECT_EQ(dos.FileContent("/work/ZUKIRAEX.BAT"), "old line\r\n");
    EXPECT_EQ(dos.executed.size(), c.interpreter_asked ? 1u : 0u);
    EXPECT_EQ(dos.open_files, 0);
    EXPECT_FALSE(dos.keyboard_handler_installed);
    EXPECT_FALSE(dos.function_keys_saved);
    EXPECT_TRUE(dos.break_check);
  }
}

TEST(TrapTest, FileLeftOpenAtTheStopIsClosedBeforeTheClosingPrompt) {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kCatchAll);
  dos.tree.Find("/work/cfg/ZUKIRA.CFG")->read_error_at = 3;
  dos.TypeDuringWait(std::string("x"));
  EXPECT_EQ(RunOn(dos), 0);
  auto at = [&](const std::string& entry) {
    return std::find(dos.log.begin(), dos.log.end(), entry) - dos.log.begin();
  };
  long size = static_cast<long>(dos.log.size());
  ASSERT_LT(at("Close /work/cfg/ZUKIRA.CFG"), size);
  ASSERT_LT(at("ClosingPrompt"), size);
  EXPECT_LT(at("Close /work/cfg/ZUKIRA.CFG"), at("ClosingPrompt"));
  EXPECT_LT(at("ClosingPrompt"), at("RemoveKeyboardHandler"));
}

TEST(TrapTest, LaunchLineOfTheLongestLengthIsStillHandedOver) {
  // 106 bytes of LaunchLine: "cat ", 101 letters and the blank.
  FakeDos dos = DispatchMachine(std::string(101, 'A') + " /BAT", &kCatchAll);
  EXPECT_EQ(RunOn(dos), 0);
  EXPECT_EQ(dos.out.find(kTrapText), std::string::npos) << Readable(dos.out);
  EXPECT_EQ(dos.FileContent("/work/ZUKIRAEX.BAT"),
            "cat " + std::string(101, 'A') + " \r\n");
}

TEST(TrapTest, RedirectedStreamsGetTheReportButNoClosingPrompt) {
  for (const Streams& s : RedirectedStreams()) {
    SCOPED_TRACE(s.name);
    FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kCatchAll);
    SetEnvironment(dos, "ZUKIRA", "/work/nothere");
    dos.stdin_console = s.stdin_console;
    dos.stdout_console = s.stdout_console;
    dos.stdin_bytes = "xyz";
    EXPECT_EQ(RunOn(dos), 0);
    ExpectStopReport(dos.out, Started("/work/nothere") + TrapLine(76),
                     false);
    EXPECT_EQ(dos.closing_prompts, 0);
    EXPECT_EQ(dos.keyboard_waits, 0);
    EXPECT_FALSE(dos.stalled);
  }
}

// --- The printer echo: errors of the printer, and errors inside the trap -------

struct PrinterCase {
  const char* name;
  std::optional<std::string> printer;
  std::optional<DosError> printer_error;
  int number;
};

const std::vector<PrinterCase> kPrinterCases = {
    {"no printer", std::nullopt, std::nullopt, 24},
    {"write fault", std::string(), DosError::kWriteFault, 25},
    {"out of paper", std::string(), DosError::kOutOfPaper, 27},
    {"device error", std::string(), DosError::kIoError, 57},
};

TEST(TrapTest, FailingPrinterEchoStopsWithThePrintersNumber) {
  // The echo is switched on before the banner and off again as soon as its
  // first character is shown, so that the trap's own line is not echoed.
  // That line then follows the "[" on the same row: 13 blanks bring the
  // number to column 43.
  for (const PrinterCase& c : kPrinterCases) {
    SCOPED_TRACE(c.name);
    FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kCatchAll);
    dos.printer = c.printer;
    dos.printer_error = c.printer_error;
    dos.TypeAhead(kCtrlCopy);
    dos.TypeAfterOutput("[", kCtrlCopy);
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    ExpectStopReport(dos.out,
                     "[" + kTrapText + std::string(13, ' ') + " " +
                         std::to_string(c.number) + " \r\n",
                     true);
    EXPECT_EQ(dos.printer.value_or(""), "");
    EXPECT_TRUE(dos.executed.empty());
  }
}

TEST(TrapTest, ErrorInsideTheTrapGivesTheUntrappedReport) {
  for (const PrinterCase& c : kPrinterCases) {
    SCOPED_TRACE(c.name);
    FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &kCatchAll);
    dos.printer = c.printer;
    dos.printer_error = c.printer_error;
    dos.TypeAhead(kCtrlCopy);  // the echo stays on while the trap prints
    dos.TypeDuringWait(std::string("x"));
    EXPECT_EQ(RunOn(dos), 0);
    const std::string& out = dos.out;
    // The banner's first character, then the first character of the trap's
    // line: each is shown before its echo fails.
    const std::string shown = "[" + Cp(u8"エ");
    ASSERT_TRUE(kTrapText.starts_with(Cp(u8"エ")));
    ASSERT_TRUE(out.starts_with(shown)) << Readable(out);
    // CR LF, the message that names the printer's number, CR LF, the
    // location line and its CR LF.
    const std::string message =
        Cp(u8"エラー処理中にエラーが起きました NO.") + std::to_string(c.number);
    ASSERT_EQ(out.substr(shown.size(), message.size() + 4), "\r\n" + message + "\r\n")
        << Readable(out);
    std::string rest = out.substr(shown.size() + message.size() + 4);
    std::size_t location_end = rest.find("\r\n");
    ASSERT_NE(location_end, std::string::npos) << Readable(rest);
    EXPECT_TRUE(IsLocationLine(rest.substr(0, location_end + 2))) << Readable(rest);
    // The closing prompt follows the location line's own line end at once.
    EXPECT_EQ(rest.substr(location_end + 2), kClosingPrompt)
        << Readable(rest);
    EXPECT_EQ(out.find("STOP"), std::string::npos);
    EXPECT_EQ(dos.closing_prompts, 1);
    EXPECT_FALSE(dos.stalled);
    EXPECT_FALSE(dos.keyboard_handler_installed);
    EXPECT_TRUE(dos.break_check);
  }
}

}  // namespace
}  // namespace zukira::test
