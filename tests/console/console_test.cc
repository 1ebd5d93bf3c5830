/*
 * Drives a Console over a FakeDos and compares the exact bytes and calls that reach it: dos.out
 * for standard output, dos.printer for the echo, and dos.log for the order of calls that change
 * the machine's state. SetUp comes before any output, because it finds the cursor, the line count
 * and where the standard streams go, and Restore later relies on what it found. Between them,
 * Text, Line, Zoned and NumberLine share one row and column, so what an item puts out depends on
 * the items before it. Column 81 stands for a full line whose line end is still owed. Cases that
 * need a fresh state build their own machine and console instead of using the fixture.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "errors/basic_error.h"
#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::DosError;
using platform::FakeDos;
using test::Cp;
using test::Readable;

// A std::string rather than a literal, so that expected texts can be joined to it with + from
// either side.
const std::string kCrLf = "\r\n";

// The count comes first, and a count of 0 gives an empty string, which the tables below use for an
// item at column 1.
std::string Times(std::size_t n, char c) { return std::string(n, c); }

// A console set up on a fake machine whose standard output is the screen
// (or redirected), with nothing shown yet.
class ConsoleTest : public ::testing::Test {
 protected:
  // The fake's fields are set before SetUp because the console takes them over there. The cursor
  // is row, then column. A printer, where a test wants one, is put in dos_ before this call.
  void Start(bool screen, std::pair<int, int> cursor = {1, 1}) {
    dos_.stdout_console = screen;
    dos_.cursor = cursor;
    con_ = std::make_unique<Console>(dos_);
    con_->SetUp();
    dos_.log.clear();
  }
  Console& con() { return *con_; }
  const std::string& out() const { return dos_.out; }

  // Declared before con_ so that it is destroyed after it: the console works on this object and
  // must not outlive it.
  FakeDos dos_;
  // Null until Start has run, and con() dereferences it without a check, so a test calls Start
  // first.
  std::unique_ptr<Console> con_;
};

// --- Lines and wrapping on the screen ----------------------------------------

TEST_F(ConsoleTest, EightyColumnsFillOneLineAndLeaveNoEmptyLine) {
  Start(true);
  con().Line(Times(80, 'A'));
  // The 80 characters leave the column at 81, and the line end of Line settles the owed one
  // instead of adding a second. B is then on row 2, and its own line end gives row 3.
  con().Line("B");
  EXPECT_EQ(out(), Times(80, 'A') + kCrLf + "B" + kCrLf);
  EXPECT_EQ(con().row(), 3);
}

TEST_F(ConsoleTest, EmptyLineIsALineEndAlone) {
  Start(true);
  con().Line("");
  con().Line("");
  EXPECT_EQ(out(), kCrLf + kCrLf);
}

TEST_F(ConsoleTest, EightyFirstCharacterWrapsToTheNextLine) {
  Start(true);
  con().Line(Times(81, 'A'));
  EXPECT_EQ(out(), Times(80, 'A') + kCrLf + "A" + kCrLf);
}

TEST_F(ConsoleTest, DoubleByteCharacterAtColumnEightyGoesToTheNextLine) {
  Start(true);
  // The first double-byte character would need columns 80 and 81, so the line end goes out before
  // it. Column 80 stays unused, with no blank written to fill it.
  con().Line(Times(79, 'A') + Cp(u8"表示"));
  EXPECT_EQ(out(), Times(79, 'A') + kCrLf + Cp(u8"表示") + kCrLf)
      << Readable(out());
}

TEST_F(ConsoleTest, SingleByteCharactersStillFitColumnEighty) {
  Start(true);
  con().Text(Times(79, 'A'));
  // One byte and one column wide: it takes column 80 itself, so only the line end of Line follows.
  con().Line(Cp(u8"ｱ"));
  EXPECT_EQ(out(), Times(79, 'A') + Cp(u8"ｱ") + kCrLf);
}

TEST_F(ConsoleTest, ItemAfterAFullLineStartsOnTheNextLine) {
  Start(true);
  con().Text(Times(80, 'A'));
  // The line is full but no line end has been written yet; it goes out only when the next item
  // needs room.
  EXPECT_EQ(con().column(), 81);
  con().Line(Cp(u8"表"));
  EXPECT_EQ(out(), Times(80, 'A') + kCrLf + Cp(u8"表") + kCrLf);
}

TEST_F(ConsoleTest, OutputStartsWhereTheCursorStoodAtStart) {
  Start(true, {5, 75});
  // Columns 75 to 80 hold the six characters A to F. The other four go to row 6, and the closing
  // line end leads to row 7, column 1.
  con().Line("ABCDEFGHIJ");
  EXPECT_EQ(out(), "ABCDEF" + kCrLf + "GHIJ" + kCrLf);
  EXPECT_EQ(con().row(), 7);
  EXPECT_EQ(con().column(), 1);
}

TEST_F(ConsoleTest, TextWindowEndsAboveTheLastLine) {
  for (int lines : {25, 20}) {
    FakeDos dos;
    dos.text_lines = lines;
    dos.cursor = {lines - 2, 1};
    Console con(dos);
    con.SetUp();
    // With 25 lines the row starts at 23, goes to 24 with the first line and stays there for the
    // other two, since the window scrolls at its last row.
    for (int i = 0; i < 3; ++i) con.Line("x");
    EXPECT_EQ(con.row(), lines - 1) << lines << " lines";
  }
}

TEST_F(ConsoleTest, LeadByteLastInATextIsOneSingleByteCharacter) {
  Start(true);
  con().Text(Times(79, 'A') + "\x88");
  EXPECT_EQ(con().column(), 81);  // one column: no wrap in front of it
  // The lead byte was already settled as a character of its own when its text ended, so this byte
  // is not joined to it across the calls. It finds column 81 and wraps.
  con().Text("\x9F");
  EXPECT_EQ(out(), Times(79, 'A') + "\x88" + kCrLf + "\x9F");
}

TEST_F(ConsoleTest, TextContinuesOnTheSameLine) {
  Start(true);
  con().Text(Cp(u8"実行します>"));
  con().Line("EDIT MEMO.TXT");
  EXPECT_EQ(out(), Cp(u8"実行します>EDIT MEMO.TXT") + kCrLf);
}

// --- Control bytes -----------------------------------------------------------

TEST_F(ConsoleTest, TabMovesToTheNextEightKPlusOneColumnWithBlanks) {
  struct Case {
    std::size_t before;  // columns already used
    std::string want_blanks;
  };
  // Stops are at columns 1, 9, 17 and so on. After 7 columns the tab stands in column 8 and needs
  // one blank to reach 9; after 8 it already stands on a stop and goes a full eight on, to 17.
  for (const Case& c : std::vector<Case>{{0, Times(8, ' ')},
                                         {1, Times(7, ' ')},
                                         {7, " "},
                                         {8, Times(8, ' ')},
                                         {15, " "}}) {
    FakeDos dos;
    Console con(dos);
    con.SetUp();
    con.Line(Times(c.before, 'A') + "\tB");
    EXPECT_EQ(dos.out, Times(c.before, 'A') + c.want_blanks + "B" + kCrLf)
        << "tab after " << c.before << " columns";
  }
}

TEST_F(ConsoleTest, TabInColumnEightyPutsOneBlank) {
  Start(true);
  // The next stop after column 80 would be 81, so one blank fills the line. It leaves the same
  // owed line end as a printed character would, and B settles it.
  con().Text(Times(79, 'A') + "\t");
  EXPECT_EQ(con().column(), 81);
  con().Line("B");
  EXPECT_EQ(out(), Times(79, 'A') + " " + kCrLf + "B" + kCrLf);
}

TEST_F(ConsoleTest, TabInColumnEightyOnePutsItsBlanksOnTheNextLine) {
  Start(true);
  // The owed line end comes first, and the tab is then measured from column 1 of the new line:
  // eight blanks to column 9.
  con().Line(Times(80, 'A') + "\tB");
  EXPECT_EQ(out(), Times(80, 'A') + kCrLf + Times(8, ' ') + "B" + kCrLf);
}

TEST_F(ConsoleTest, CrOrLfInsideATextIsALineEndOnTheScreen) {
  Start(true);
  con().Text("A\rB\nC");
  EXPECT_EQ(out(), "A" + kCrLf + "B" + kCrLf + "C");
  EXPECT_EQ(con().row(), 3);
  EXPECT_EQ(con().column(), 2);
}

TEST_F(ConsoleTest, LineEndFromAFullLineGivesNoEmptyLine) {
  Start(true);
  // The LF settles the line end owed at column 81; counting both would put an empty line before B.
  con().Line(Times(80, 'A') + "\nB");
  EXPECT_EQ(out(), Times(80, 'A') + kCrLf + "B" + kCrLf);
}

// --- Print zones and numbers -------------------------------------------------

TEST_F(ConsoleTest, TrapLineZonesTheNumberToColumnFortyThree) {
  const std::string text = Cp(u8"エラーです。ごめんなさい NO.");
  // The blanks expected below depend on this length. 28 bytes end exactly at a zone's end, with
  // the column at 29, so the item moves a whole zone on: 14 blanks to column 43.
  ASSERT_EQ(text.size(), 28u);
  for (bool screen : {true, false}) {
    FakeDos dos;
    dos.stdout_console = screen;
    Console con(dos);
    con.SetUp();
    con.Zoned(text);
    EXPECT_EQ(con.column(), 43);
    con.NumberLine(71);
    EXPECT_EQ(dos.out, text + Times(14, ' ') + " 71 " + kCrLf)
        << (screen ? "screen" : "redirected") << ": " << Readable(dos.out);
  }
}

TEST_F(ConsoleTest, ZoneAdvance) {
  struct Case {
    const char* name;
    std::size_t before;  // columns used before the zoned item "B"
    std::string want;    // the output of Text, Zoned("B") and Line("C")
  };
  const std::string a56 = Times(56, 'A');
  // Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. After 54 columns B leaves the
  // column at 56, and one blank reaches 57. After 55 it leaves 57, from where no further zone fits
  // in the line, so a line end takes the place of blanks.
  const std::vector<Case> cases = {
      {"from column 2 to 15", 0, "B" + Times(13, ' ') + "C" + kCrLf},
      {"from column 14 to 15", 12, Times(12, 'A') + "B " + "C" + kCrLf},
      {"a zone exactly filled goes to the next", 13,
       Times(13, 'A') + "B" + Times(14, ' ') + "C" + kCrLf},
      {"from column 56 to the last zone", 54,
       Times(54, 'A') + "B " + "C" + kCrLf},
      {"from column 57 a line end", 55, Times(55, 'A') + "B" + kCrLf + "C" + kCrLf},
      {"from column 58 a line end", 56, a56 + "B" + kCrLf + "C" + kCrLf},
      {"from column 81 one line end only", 79,
       Times(79, 'A') + "B" + kCrLf + "C" + kCrLf},
  };
  // The same table serves both routes, because the column is also counted when the output is
  // redirected.
  for (bool screen : {true, false}) {
    for (const Case& c : cases) {
      FakeDos dos;
      dos.stdout_console = screen;
      Console con(dos);
      con.SetUp();
      con.Text(Times(c.before, 'A'));
      con.Zoned("B");
      // C marks where the zone advance ended, so that missing blanks or a second line end show up
      // in the comparison.
      con.Line("C");
      EXPECT_EQ(dos.out, c.want)
          << (screen ? "screen: " : "redirected: ") << c.name;
    }
  }
}

TEST_F(ConsoleTest, EmptyZonedItemAtColumnOneFillsOneZone) {
  Start(true);
  // Column 1 is already the start of a zone, but an empty item still moves on to the next one, at
  // 15.
  con().Zoned("");
  EXPECT_EQ(con().column(), 15);
  EXPECT_EQ(out(), Times(14, ' '));
}

TEST_F(ConsoleTest, NumberItemsHaveASignDigitsAndOneBlank) {
  struct Case {
    std::int16_t number;
    std::string want;
  };
  // A number that is not negative has a blank in the place of the sign. -32768 is there because
  // its magnitude does not fit in 16 bits, so negating it in that type would go wrong.
  for (const Case& c : std::vector<Case>{{0, " 0 "},
                                         {53, " 53 "},
                                         {76, " 76 "},
                                         {-1, "-1 "},
                                         {32767, " 32767 "},
                                         {-32768, "-32768 "}}) {
    for (bool screen : {true, false}) {
      FakeDos dos;
      dos.stdout_console = screen;
      Console con(dos);
      con.SetUp();
      con.NumberLine(c.number);
      EXPECT_EQ(dos.out, c.want + kCrLf) << c.number;
    }
  }
}

// --- Redirected standard output ----------------------------------------------

TEST_F(ConsoleTest, RedirectedLinesAreWrittenWholeWithCrLf) {
  Start(false);
  con().Line(Times(100, 'x'));
  // On the screen the last character would not fit at column 80 and would wrap; here a single item
  // is never split, whatever its length.
  con().Line(Times(79, 'A') + Cp(u8"表"));
  EXPECT_EQ(out(), Times(100, 'x') + kCrLf + Times(79, 'A') + Cp(u8"表") + kCrLf);
}

TEST_F(ConsoleTest, RedirectedItemPastColumnEightyStartsOnANewLine) {
  Start(false);
  con().Text(Times(100, 'x'));
  EXPECT_EQ(con().column(), 101);
  // The long item itself stayed whole, but it left the column past 80, so the line end comes
  // before the next item.
  con().Text("y");
  EXPECT_EQ(out(), Times(100, 'x') + kCrLf + "y");
}

TEST_F(ConsoleTest, RedirectedCrOrLfIsWrittenAsCrLf) {
  Start(false);
  // CR and LF are each turned into a line end on their own, so the CR LF pair between C and D
  // gives two.
  con().Text("A\rB\nC\r\nD");
  EXPECT_EQ(out(), "A\r\nB\r\nC\r\n\r\nD");
  EXPECT_EQ(con().column(), 2);
}

TEST_F(ConsoleTest, RedirectedTabIsWrittenAndCountsToTheNextStop) {
  Start(false);
  // The byte itself is written, not blanks, but the column still moves from 2 to the stop at 9 so
  // that later zones are measured correctly.
  con().Text("A\t");
  EXPECT_EQ(con().column(), 9);
  con().Zoned("X");  // column 10: five blanks to column 15
  con().Line("Y");
  EXPECT_EQ(out(), "A\tX     Y" + kCrLf);
}

TEST_F(ConsoleTest, RedirectedBytesAreNotConvertedOrReplaced) {
  Start(false);
  const std::string data = "\x01\x1b[2J\x7f\x80\xa0\xfd";
  // The 0x88 comes last, a lead byte with nothing after it, and must pass through like the rest.
  con().Line(data + "\x88");
  EXPECT_EQ(out(), data + "\x88" + kCrLf);
}

// --- Printer echo ------------------------------------------------------------

TEST_F(ConsoleTest, EchoCopiesEveryCharacterAndLineEndToThePrinter) {
  // An empty string means a printer is there and has printed nothing; left unset, there is no
  // printer.
  dos_.printer = "";
  Start(true);
  con().Line("before");
  con().ToggleEcho();
  con().Zoned("AB");
  con().NumberLine(-5);
  con().Line(Times(81, 'C'));
  con().Text("\tD");
  con().ToggleEcho();
  con().Line("after");
  // The printer gets what the screen shows, not the raw items: AB leaves column 3 and takes 12
  // blanks to column 15, the 81 characters wrap after 80, and the tab arrives as eight blanks. The
  // same string is expected on both devices.
  const std::string echoed = "AB" + Times(12, ' ') + "-5 " + kCrLf +
                             Times(80, 'C') + kCrLf + "C" + kCrLf +
                             Times(8, ' ') + "D";
  EXPECT_EQ(*dos_.printer, echoed);
  EXPECT_EQ(out(), "before" + kCrLf + echoed + "after" + kCrLf);
}

TEST_F(ConsoleTest, EchoCopiesTheLineEndOfACrInsideAText) {
  dos_.printer = "";
  Start(true);
  con().ToggleEcho();
  con().Text("A\nB");
  EXPECT_EQ(*dos_.printer, "A" + kCrLf + "B");
}

TEST_F(ConsoleTest, EchoWithoutAPrinterRaisesDeviceTimeout) {
  Start(true);
  // Outside the try block: turning the echo on must not fail by itself, only the output that
  // follows.
  con().ToggleEcho();
  try {
    con().Line("A");
    ADD_FAILURE() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), 24);
  }
}

TEST_F(ConsoleTest, EchoRaisesThePrintersErrorNumber) {
  struct Case {
    DosError error;
    std::int16_t number;
  };
  // Each printer error has its own BASIC error number. NumberLine is used here, so that the path
  // for numbers is shown to raise it as well as Line.
  for (const Case& c : std::vector<Case>{{DosError::kDeviceTimeout, 24},
                                         {DosError::kWriteFault, 25},
                                         {DosError::kOutOfPaper, 27},
                                         {DosError::kIoError, 57}}) {
    FakeDos dos;
    dos.printer = "";
    dos.printer_error = c.error;
    Console con(dos);
    con.SetUp();
    con.ToggleEcho();
    try {
      con.NumberLine(1);
      ADD_FAILURE() << "no error for " << c.number;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
}

TEST_F(ConsoleTest, NoEchoOnTheRedirectedRoute) {
  // With no printer at all nothing fails either: nothing is sent to it.
  Start(false);
  con().ToggleEcho();
  EXPECT_NO_THROW(con().Line("AB"));
  EXPECT_EQ(out(), "AB" + kCrLf);

  // Now a printer is present, so an echo sent by mistake would leave bytes in it instead of
  // raising an error.
  FakeDos dos;
  dos.stdout_console = false;
  dos.printer = "";
  Console con(dos);
  con.SetUp();
  con.ToggleEcho();
  con.Zoned("X");
  con.NumberLine(3);
  EXPECT_EQ(*dos.printer, "");
}

TEST_F(ConsoleTest, EchoStartsOff) {
  Start(true);
  EXPECT_FALSE(con().echo());
  con().Line("A");  // no printer: an echo would fail
  EXPECT_EQ(out(), "A" + kCrLf);
}

// --- Console state -----------------------------------------------------------

TEST(ConsoleStateTest, SetUpInOrder) {
  FakeDos dos;
  dos.stdout_console = false;
  Console con(dos);
  con.SetUp();
  // The whole log is compared, so an added or moved call fails too. The function keys must be
  // saved before the program's own are set, or the saved ones would be the program's.
  EXPECT_EQ(dos.log, (std::vector<std::string>{
                         "SetTextScreen 80x25",
                         "ConsoleDevice ESC[>1h",
                         "SaveFunctionKeys",
                         "SetProgramFunctionKeys",
                         "InstallKeyboardHandler",
                         "BreakCheck off",
                     }));
  EXPECT_TRUE(dos.keyboard_handler_installed);
  EXPECT_TRUE(dos.function_keys_saved);
  EXPECT_FALSE(dos.break_check);
  // The function-key row sequence goes to the console device, not to the
  // redirected standard output.
  EXPECT_EQ(dos.out, "");
}

TEST(ConsoleStateTest, SetUpKeepsTheLineCount) {
  FakeDos dos;
  dos.text_lines = 20;
  Console con(dos);
  con.SetUp();
  // Calling front on an empty vector is undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(dos.log.empty());
  EXPECT_EQ(dos.log.front(), "SetTextScreen 80x20");
}

TEST(ConsoleStateTest, SetUpFindsWhereTheStandardStreamsGo) {
  // The mixed pairs matter: they show that the answer for one stream is not taken from the other.
  for (bool in : {true, false}) {
    for (bool out : {true, false}) {
      FakeDos dos;
      dos.stdin_console = in;
      dos.stdout_console = out;
      Console con(dos);
      con.SetUp();
      EXPECT_EQ(con.stdin_is_console(), in);
      EXPECT_EQ(con.stdout_is_console(), out);
    }
  }
}

TEST(ConsoleStateTest, RestoreInOrderOnTheScreen) {
  FakeDos dos;
  Console con(dos);
  con.SetUp();
  con.Text("AB");
  dos.log.clear();
  con.Restore();
  // The two characters put the cursor at row 1, column 3, which is the position handed to DOS. The
  // line count has not changed, so the text screen is not set again.
  EXPECT_EQ(dos.log, (std::vector<std::string>{
                         "RemoveKeyboardHandler",
                         "SetCursorShape 1",
                         "ShowCursor",
                         "RestoreFunctionKeys",
                         "SetDosCursor 1;3",
                         "ConsoleDevice ESC[>1l",
                         "ShowCursor",
                         "BreakCheck on",
                     }));
  EXPECT_FALSE(dos.keyboard_handler_installed);
  EXPECT_FALSE(dos.function_keys_saved);
  EXPECT_TRUE(dos.break_check);
}

TEST(ConsoleStateTest, RestorePutsBackTheBreakCheckFoundAtStart) {
  // Starting with the check off tells putting back the old setting apart from simply turning it
  // on.
  for (bool at_start : {true, false}) {
    FakeDos dos;
    dos.break_check = at_start;
    Console con(dos);
    con.SetUp();
    EXPECT_FALSE(dos.break_check);
    con.Restore();
    EXPECT_EQ(dos.break_check, at_start);
    ASSERT_FALSE(dos.log.empty());
    EXPECT_EQ(dos.log.back(), at_start ? "BreakCheck on" : "BreakCheck off");
  }
}

TEST(ConsoleStateTest, DosCursorFollowsTheOutput) {
  FakeDos dos;
  dos.cursor = {5, 10};
  Console con(dos);
  con.SetUp();
  con.Line("first");
  con.Text("ABC");
  con.Restore();
  // From row 5 the line end leads to row 6, column 1, and three characters then leave column 4.
  EXPECT_NE(std::find(dos.log.begin(), dos.log.end(), "SetDosCursor 6;4"),
            dos.log.end());
}

TEST(ConsoleStateTest, DosCursorOnlyForTheScreenWithTheEchoOff) {
  struct Case {
    const char* name;
    bool screen;
    bool echo;
    bool moved;
  };
  for (const Case& c : std::vector<Case>{{"screen", true, false, true},
                                         {"redirected", false, false, false},
                                         {"screen with echo", true, true, false},
                                         {"redirected with echo", false, true,
                                          false}}) {
    FakeDos dos;
    dos.stdout_console = c.screen;
    // A printer is present in each case, since the echoed line on the screen would otherwise raise
    // an error before Restore is reached.
    dos.printer = "";
    Console con(dos);
    con.SetUp();
    if (c.echo) con.ToggleEcho();
    con.Line("A");
    dos.log.clear();
    con.Restore();
    bool moved = std::any_of(dos.log.begin(), dos.log.end(), [](const auto& e) {
      return e.starts_with("SetDosCursor");
    });
    EXPECT_EQ(moved, c.moved) << c.name;
    // The function-key row comes back on every end.
    EXPECT_NE(std::find(dos.log.begin(), dos.log.end(), "ConsoleDevice ESC[>1l"),
              dos.log.end())
        << c.name;
  }
}

TEST(ConsoleStateTest, ChangedLineCountIsPutBackInsteadOfTheCursor) {
  struct Case {
    int at_start;
    int at_end;
    std::string sequence;
  };
  // The sequence belongs to the line count being returned to, not the one being left: back to 25
  // lines ends in l, back to 20 in h.
  for (const Case& c : std::vector<Case>{{25, 20, "ConsoleDevice ESC[>3l"},
                                         {20, 25, "ConsoleDevice ESC[>3h"}}) {
    FakeDos dos;
    dos.text_lines = c.at_start;
    Console con(dos);
    con.SetUp();
    con.Line("A");
    // Changed on the machine after SetUp without telling the console, so Restore has to look at
    // the line count again and compare it with the one found at the start.
    dos.text_lines = c.at_end;
    dos.log.clear();
    con.Restore();
    const std::string screen = "SetTextScreen 80x" + std::to_string(c.at_start);
    EXPECT_EQ(dos.log, (std::vector<std::string>{
                           "RemoveKeyboardHandler",
                           "SetCursorShape 1",
                           "ShowCursor",
                           "RestoreFunctionKeys",
                           c.sequence,
                           screen,
                           "ConsoleDevice ESC[>1l",
                           "ShowCursor",
                           "BreakCheck on",
                       }))
        << c.at_start << " to " << c.at_end;
  }
}

TEST(ConsoleStateTest, NothingOfTheStateIsPrinted) {
  FakeDos dos;
  Console con(dos);
  con.SetUp();
  con.Restore();
  // Standard output is the screen here, where a sequence sent by the wrong way would show up in
  // out.
  EXPECT_EQ(dos.out, "");
}

}  // namespace
}  // namespace zukira
