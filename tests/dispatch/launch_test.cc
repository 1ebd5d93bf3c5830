// The launch step: the launch line, the interpreter command and its command
// tail, the interpreter found through COMSPEC, the refusals, the launch
// script written by the built-in interpreter, and the console handed over
// around it.
#include "dispatch/launch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::DosError;
using platform::FakeDos;
using platform::KeyRole;
using platform::KeyStroke;
using test::BannerLine;
using test::Cp;
using test::DirectoryReport;
using test::DispatchMachine;
using test::FoundLine;
using test::IndexIn;
using test::JudgingLine;
using test::LaunchLine;
using test::LaunchPrefix;
using test::Lines;
using test::Readable;
using test::StopReportHead;
using test::TableHeading;
using test::TrapLine;

// Where the script lands while the machine stays in its starting directory; a test that changes
// the directory has to look elsewhere.
constexpr const char* kScript = "/work/ZUKIRAEX.BAT";

// The trap's line for number and the stop report up to its location line.
std::string Stopped(int number) { return TrapLine(number) + StopReportHead(); }

TEST(InterpreterCommand, FromTheLaunchLine) {
  const std::string with_blank = InterpreterCommand("CMDA ABC ");
  // The size is 5 bytes for "ECHO ", 9 for the launch line and 13 for ">ZUKIRAEX.BAT", which makes
  // 27. No blank is put before the ">", since it would end up in the script.
  EXPECT_EQ(with_blank, "ECHO CMDA ABC >ZUKIRAEX.BAT");
  EXPECT_EQ(with_blank.size(), 27u);
  const std::string without_blank = InterpreterCommand("CMDA ABC");
  EXPECT_EQ(without_blank, "ECHO CMDA ABC>ZUKIRAEX.BAT");
  EXPECT_EQ(without_blank.size(), 26u);
  // An empty command: two blanks after ECHO.
  EXPECT_EQ(InterpreterCommand(" ABC "), "ECHO  ABC >ZUKIRAEX.BAT");
  // Nothing in the launch line is quoted or checked.
  EXPECT_EQ(InterpreterCommand("TYPE A>B|C "), "ECHO TYPE A>B|C >ZUKIRAEX.BAT");
}

TEST(InterpreterTail, LengthByteSlashCAndCr) {
  EXPECT_EQ(InterpreterTail("ECHO CMDA ABC >ZUKIRAEX.BAT"),
            "\x1E/C ECHO CMDA ABC >ZUKIRAEX.BAT\r");
  // The length byte counts "/C " and the command but neither itself nor the CR: 3 + 27 = 30, which
  // is 0x1E.
  EXPECT_EQ(InterpreterTail("ECHO CMDA ABC >ZUKIRAEX.BAT")[0], 30);
  EXPECT_EQ(InterpreterTail("ECHO CMDA ABC>ZUKIRAEX.BAT")[0], 29);
  // 124 bytes and the 3 of "/C " make 127; with the length byte and the CR the whole tail is 129
  // bytes.
  std::string longest(124, 'X');
  std::string tail = InterpreterTail(longest);
  EXPECT_EQ(static_cast<unsigned char>(tail[0]), 127);
  EXPECT_EQ(tail.size(), 129u);
  EXPECT_EQ(tail.substr(1, 3), "/C ");
  EXPECT_EQ(tail.back(), '\r');
  // An empty command gets no "/C " either, just a zero length and the CR. The explicit size is
  // needed because the literal would otherwise end at its zero byte.
  EXPECT_EQ(InterpreterTail(""), std::string("\0\r", 2));
}

TEST(LaunchStep, TheUsualRun) {
  std::string config = "A,CMDA\r\n";
  FakeDos dos = DispatchMachine("ABC /BAT", &config);
  EXPECT_EQ(test::RunOn(dos), 0);
  // Nothing follows the launch line.
  std::string tail = FoundLine("A") + LaunchLine("CMDA ABC ");
  // Guards the subtraction in the next check, which is unsigned and would wrap around if the
  // output were shorter than the expected end.
  ASSERT_GE(dos.out.size(), tail.size());
  EXPECT_EQ(dos.out.substr(dos.out.size() - tail.size()), tail) << Readable(dos.out);
  ASSERT_EQ(dos.executed.size(), 1u);
  // With no COMSPEC set, the interpreter is looked for under this fixed name.
  EXPECT_EQ(dos.executed[0].first, "\\COMMAND.COM");
  EXPECT_EQ(dos.executed[0].second, "\x1E/C ECHO CMDA ABC >ZUKIRAEX.BAT\r");
  // The blank before the CR LF is the one between the name and the switch; it passes through the
  // launch line and ECHO into the file.
  EXPECT_EQ(dos.FileContent(kScript), "CMDA ABC \r\n");
}

TEST(LaunchStep, SwitchRightAfterTheName) {
  std::string config = "A,CMDA\r\n";
  FakeDos dos = DispatchMachine("ABC/BAT", &config);
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_NE(dos.out.find(LaunchLine("CMDA ABC")), std::string::npos);
  ASSERT_EQ(dos.executed.size(), 1u);
  // Without the blank the tail is one byte shorter than in the usual run, 0x1D or 29, and the
  // script line ends right after the name.
  EXPECT_EQ(dos.executed[0].second, "\x1D/C ECHO CMDA ABC>ZUKIRAEX.BAT\r");
  EXPECT_EQ(dos.FileContent(kScript), "CMDA ABC\r\n");
}

// A command of the length given with the name ABC and its blank: the launch
// line is that long plus 5 bytes.
FakeDos LongLaunch(std::size_t launch_length) {
  // The 5 bytes are the blank after the command and the four of "ABC ". A length below 5 would
  // make the unsigned subtraction wrap around; 106 gives a command of 101 bytes.
  std::string command(launch_length - 5, 'C');
  std::string config = "A," + command + "\r\n";
  FakeDos dos = DispatchMachine("ABC /BAT", &config);
  dos.stdout_console = false;  // no wrapping: the lines come out whole
  return dos;
}

// The largest launch line accepted: 106 bytes, 18 for "ECHO " and ">ZUKIRAEX.BAT" and 3 for "/C "
// make 127, or 0x7F, in the length byte.
TEST(LaunchStep, LaunchLineOf106BytesIsHandedOver) {
  FakeDos dos = LongLaunch(106);
  std::string launch = std::string(101, 'C') + " ABC ";
  ASSERT_EQ(launch.size(), 106u);
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_NE(dos.out.find(LaunchLine(launch)), std::string::npos);
  ASSERT_EQ(dos.executed.size(), 1u);
  const std::string& tail = dos.executed[0].second;
  EXPECT_EQ(static_cast<unsigned char>(tail[0]), 127);
  EXPECT_EQ(tail, "\x7F/C ECHO " + launch + ">ZUKIRAEX.BAT\r");
  EXPECT_EQ(dos.FileContent(kScript), launch + "\r\n");
}

TEST(LaunchStep, LaunchLineOf107BytesRaises5AfterTheLaunchLine) {
  FakeDos dos = LongLaunch(107);
  // One byte more would need a length of 128. The earlier script is there to show that the refusal
  // comes before the file is touched.
  dos.tree.AddFile(kScript, "OLD\r\n");
  std::string launch = std::string(102, 'C') + " ABC ";
  EXPECT_EQ(test::RunOn(dos), 0);
  // The launch line is printed first and the trap's report follows it directly, so the length is
  // refused only after the line has been shown.
  EXPECT_NE(dos.out.find(LaunchLine(launch) + Stopped(5)), std::string::npos)
      << Readable(dos.out);
  EXPECT_TRUE(dos.executed.empty());
  EXPECT_EQ(dos.FileContent(kScript), "OLD\r\n");
  // Refused before the console is handed over: the handler goes only at the end.
  EXPECT_EQ(std::count(dos.log.begin(), dos.log.end(), "RemoveKeyboardHandler"), 1);
}

TEST(LaunchStep, InterpreterFromComspec) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string program;
  };
  // The name must be COMSPEC in upper case, directly followed by the equals sign, and the first
  // such entry wins over a later one. The value is passed on byte for byte, so blanks around a
  // path become part of the program name.
  const Case cases[] = {
      {"no COMSPEC", {}, "\\COMMAND.COM"},
      {"lower-case name", {"comspec=C:\\OTHER.COM"}, "\\COMMAND.COM"},
      {"mixed-case name", {"ComSpec=C:\\OTHER.COM"}, "\\COMMAND.COM"},
      {"a longer name", {"COMSPECX=C:\\OTHER.COM"}, "\\COMMAND.COM"},
      {"a blank before the equals", {"COMSPEC =C:\\OTHER.COM"}, "\\COMMAND.COM"},
      {"upper case", {"COMSPEC=C:\\OTHER.COM"}, "C:\\OTHER.COM"},
      {"the first of two",
       {"comspec=C:\\LOWER.COM", "COMSPEC=C:\\OTHER.COM", "COMSPEC=C:\\LATER.COM"},
       "C:\\OTHER.COM"},
      {"value used unchanged", {"COMSPEC= c:\\other.com "}, " c:\\other.com "},
  };
  for (const Case& c : cases) {
    std::string config = "A,CMDA\r\n";
    FakeDos dos = DispatchMachine("ABC /BAT", &config);
    for (const std::string& entry : c.environment) dos.environment.push_back(entry);
    // An entry without an error stands for a program that starts and ends normally. It does not
    // write the script, so these rows check only what was executed.
    dos.programs["C:\\OTHER.COM"] = std::nullopt;
    dos.programs[" c:\\other.com "] = std::nullopt;
    dos.TypeDuringWait("x");
    EXPECT_EQ(test::RunOn(dos), 0) << c.name;
    ASSERT_EQ(dos.executed.size(), 1u) << c.name;
    EXPECT_EQ(dos.executed[0].first, c.program) << c.name;
    EXPECT_EQ(dos.executed[0].second, "\x1E/C ECHO CMDA ABC >ZUKIRAEX.BAT\r") << c.name;
    EXPECT_EQ(dos.out.find(Cp(u8"エラーです")), std::string::npos) << c.name;
  }
}

TEST(LaunchStep, ComspecNamingTheBuiltInInterpreter) {
  // The built-in interpreter is recognised with or without a drive, in either case and with either
  // slash; the written script is the proof that it ran.
  for (const char* value : {"C:\\COMMAND.COM", "c:/command.com", "\\command.com"}) {
    std::string config = "A,CMDA\r\n";
    FakeDos dos = DispatchMachine("ABC /BAT", &config);
    dos.environment.push_back(std::string("COMSPEC=") + value);
    EXPECT_EQ(test::RunOn(dos), 0) << value;
    EXPECT_EQ(dos.FileContent(kScript), "CMDA ABC \r\n") << value;
  }
}

TEST(LaunchStep, RefusedInterpreter) {
  struct Case {
    const char* name;
    std::string comspec;
    std::optional<DosError> answer;  // what the program answers; unset: unknown
    // When false, the program is not registered at all, so the refusal has to come from the
    // machine not finding it.
    bool known;
    int number;
  };
  // Lack of memory becomes error 7, and the other refusals here become 5. The last row shows that
  // an empty COMSPEC still counts as set: the empty name is tried and refused, with no fallback to
  // \COMMAND.COM.
  const Case cases[] = {
      {"no memory", "C:\\BIG.COM", DosError::kNotEnoughMemory, true, 7},
      {"another refusal", "C:\\BAD.COM", DosError::kProgramRefused, true, 5},
      {"a file that does not exist", "C:\\NONE.COM", std::nullopt, false, 5},
      {"an empty value", "", std::nullopt, false, 5},
  };
  for (const Case& c : cases) {
    std::string config = "A,CMDA\r\n";
    FakeDos dos = DispatchMachine("ABC /BAT", &config);
    dos.environment.push_back("COMSPEC=" + c.comspec);
    if (c.known) dos.programs[c.comspec] = c.answer;
    dos.tree.AddFile(kScript, "OLD\r\n");
    dos.TypeDuringWait("x");
    EXPECT_EQ(test::RunOn(dos), 0) << c.name;
    // A refused start is recorded too, so this list holds attempts, not successes.
    ASSERT_EQ(dos.executed.size(), 1u) << c.name;
    EXPECT_EQ(dos.executed[0].first, c.comspec) << c.name;
    EXPECT_NE(dos.out.find(LaunchLine("CMDA ABC ") + Stopped(c.number)),
              std::string::npos)
        << c.name << "\n got: " << Readable(dos.out);
    EXPECT_EQ(dos.closing_prompts, 1) << c.name;
    EXPECT_EQ(dos.FileContent(kScript), "OLD\r\n") << c.name;
    // Handed over and taken back before the error is raised.
    std::ptrdiff_t execute = IndexIn(dos.log, "Execute " + c.comspec);
    // Stops the test before the index is used if the start was not logged.
    ASSERT_GE(execute, 1) << c.name;
    // The handler must be back as the very next step even after a failed start, because the stop
    // report that follows ends with a prompt that needs the keyboard.
    EXPECT_EQ(dos.log[static_cast<std::size_t>(execute) + 1], "InstallKeyboardHandler")
        << c.name;
  }
}

TEST(LaunchStep, BuiltInInterpreterWritesIntoTheCurrentDirectory) {
  std::string config = "A,CMDA\r\n";
  FakeDos dos = DispatchMachine("ABC /BAT", &config);
  dos.tree.AddDirectory("/work/proj");
  // The command names the script without a path, so it follows the current directory and nothing
  // appears in the usual place.
  dos.tree.cwd = "/work/proj";
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(dos.FileContent("/work/proj/ZUKIRAEX.BAT"), "CMDA ABC \r\n");
  EXPECT_FALSE(dos.FileContent(kScript).has_value());
}

TEST(LaunchStep, BuiltInInterpreterRewritesAnEarlierScript) {
  std::string config = "A,CMDA\r\n";
  {
    FakeDos dos = DispatchMachine("ABC /BAT", &config);
    // The old text is longer than the new one, so a rewrite that did not cut the file would leave
    // the rest of it behind.
    dos.tree.AddFile(kScript, "OLD LINE THAT IS LONGER\r\n");
    EXPECT_EQ(test::RunOn(dos), 0);
    EXPECT_EQ(dos.FileContent(kScript), "CMDA ABC \r\n");
  }
  {
    // A script whose name differs only in case is the one rewritten.
    FakeDos dos = DispatchMachine("ABC /BAT", &config);
    dos.tree.AddFile("/work/zukiraex.bat", "OLD\r\n");
    EXPECT_EQ(test::RunOn(dos), 0);
    EXPECT_EQ(dos.FileContent("/work/zukiraex.bat"), "CMDA ABC \r\n");
    EXPECT_FALSE(dos.FileContent(kScript).has_value());
  }
}

TEST(LaunchStep, RedirectionBytesInTheNameAreText) {
  std::string config = "A,TYPE\r\n";
  // Only the redirection added at the end may take effect. If the first ">" in the name were
  // obeyed, a file named after the text behind it would appear, which the last two checks rule
  // out.
  FakeDos dos = DispatchMachine("A>B|C<D /BAT", &config);
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(dos.FileContent(kScript), "TYPE A>B|C<D \r\n");
  EXPECT_FALSE(dos.FileContent("/work/B").has_value());
  EXPECT_FALSE(dos.FileContent("/work/B|C<D").has_value());
}

TEST(LaunchStep, EarlierScriptStaysWhenTheRunEndsBeforeTheLaunch) {
  struct Case {
    const char* name;
    std::string tail;
    // Unset means that no configuration file exists, which differs from a file without entries.
    std::optional<std::string> config;
    std::vector<std::string> environment;
    bool break_while_listing;
  };
  // The rows end the run at successive points, from the refusal at the start to a break during the
  // listing, and they all have to leave the earlier script as it was.
  const Case cases[] = {
      {"start refusal", "ABC", "A,CMDA\r\n", {}, false},
      {"missing name", "/BAT", "A,CMDA\r\n", {}, false},
      {"help screen", "ABC /H /BAT", "A,CMDA\r\n", {}, false},
      {"configuration missing", "ABC /BAT", std::nullopt, {}, false},
      {"no entry", "ABC /BAT", "' nothing\r\n", {}, false},
      {"no slot taken", "ABC /BAT", "X,CMDX\r\n", {}, false},
      {"stop by the trap", "ABC /BAT", "A,CMDA\r\n", {"ZUKIRA=C:\\NOWHERE"}, false},
      {"break while listing", "ABC /BAT", "X,CMDX\r\nA,CMDA\r\n", {}, true},
  };
  for (const Case& c : cases) {
    FakeDos dos = c.config ? DispatchMachine(c.tail, &*c.config) : DispatchMachine(c.tail);
    // This replaces the whole environment instead of adding to it, so the row's ZUKIRA entry is
    // the only one the program can find.
    if (!c.environment.empty()) dos.environment = c.environment;
    dos.tree.AddFile(kScript, "OLD\r\n");
    if (c.break_while_listing) {
      // The break is sent once the first entry has appeared. The second entry, whose head would
      // fit the name, is still to be listed, so a break that went unnoticed would lead to a
      // launch.
      dos.TypeAfterOutput(" X,CMDX", KeyStroke{KeyRole::kCtrlC, {}});
    }
    dos.TypeDuringWait("x");
    EXPECT_EQ(test::RunOn(dos), 0) << c.name;
    EXPECT_TRUE(dos.executed.empty()) << c.name;
    EXPECT_EQ(dos.FileContent(kScript), "OLD\r\n") << c.name;
    // The check covers the printed line as well as the start itself: none of these runs may get as
    // far as announcing a launch.
    EXPECT_EQ(dos.out.find(LaunchPrefix()), std::string::npos) << c.name;
    if (c.break_while_listing) {
      EXPECT_NE(dos.out.find("*Break*"), std::string::npos) << c.name;
    }
  }
}

TEST(LaunchStep, InterpreterThatCannotWriteEndsTheRunNormally) {
  std::string config = "A,CMDA\r\n";
  FakeDos dos = DispatchMachine("ABC /BAT", &config);
  dos.tree.AddFile(kScript, "OLD\r\n");
  // The interpreter starts but can't create the file. That is its own failure and not a refused
  // start, so no BASIC error is raised and the run still counts one execution.
  dos.interpreter_write_fails = true;
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(dos.executed.size(), 1u);
  EXPECT_EQ(dos.FileContent(kScript), "OLD\r\n");
  // The interpreter says so itself, right after the launch line; the
  // program's trap stays out of it.
  EXPECT_TRUE(dos.out.ends_with(LaunchLine("CMDA ABC ") + "File creation error\r\n"))
      << Readable(dos.out);
  EXPECT_EQ(dos.out.find(Cp(u8"エラーです")), std::string::npos) << Readable(dos.out);
  EXPECT_EQ(dos.closing_prompts, 0);
}

TEST(LaunchStep, ConsoleHandedOverAroundTheInterpreter) {
  std::string config = "A,CMDA\r\n";
  FakeDos dos = DispatchMachine("ABC /BAT", &config);
  EXPECT_EQ(test::RunOn(dos), 0);
  const std::vector<std::string>& log = dos.log;
  std::ptrdiff_t execute = IndexIn(log, "Execute \\COMMAND.COM");
  // The slice below begins three entries before the start of the interpreter, so a smaller index
  // would reach in front of the log.
  ASSERT_GE(execute, 3);
  // The handler installed at start is removed just before, and put back
  // just after; the cursor is shown below the launch line. The banner, the
  // two directory lines, the heading, the entry, the empty line, the
  // matching heading, the found line and the launch line take rows 1 to 9.
  std::vector<std::string> around(log.begin() + execute - 3, log.begin() + execute + 2);
  // The nine rows listed above put the cursor at row 10, column 1, where the interpreter's own
  // output can begin without overwriting the launch line.
  EXPECT_EQ(around, (std::vector<std::string>{"RemoveKeyboardHandler", "SetDosCursor 10;1",
                                              "ShowCursor", "Execute \\COMMAND.COM",
                                              "InstallKeyboardHandler"}));
  std::ptrdiff_t installed = IndexIn(log, "InstallKeyboardHandler");
  ASSERT_GE(installed, 0);
  EXPECT_LT(installed, execute);
  // Searching from the start of the interpreter finds the second installation, not the one made
  // when the program began.
  EXPECT_EQ(IndexIn(log, "InstallKeyboardHandler", execute), execute + 1);
  // The end removes it again.
  EXPECT_GE(IndexIn(log, "RemoveKeyboardHandler", execute), 0);
  EXPECT_FALSE(dos.keyboard_handler_installed);
}

TEST(LaunchStep, WholeOutputWithRedirectedOutput) {
  std::string config = "MEMO,TYPE\r\n";
  FakeDos dos = DispatchMachine("memo.txt /bat", &config);
  // Without a console on the output no line is wrapped, so the whole text can be compared byte for
  // byte.
  dos.stdout_console = false;
  EXPECT_EQ(test::RunOn(dos), 0);
  // The parts stand in the order in which a run prints them. The tail was typed in lower case, yet
  // the name comes out as MEMO.TXT and /bat works as the switch.
  std::string want = BannerLine() + DirectoryReport("/work/cfg") + TableHeading() +
                     Lines({" MEMO,TYPE", ""}) + JudgingLine() + FoundLine("MEMO") +
                     LaunchLine("TYPE MEMO.TXT ");
  EXPECT_EQ(dos.out, want) << "\n got: " << Readable(dos.out);
  EXPECT_EQ(dos.FileContent(kScript), "TYPE MEMO.TXT \r\n");
}

}  // namespace
}  // namespace zukira
