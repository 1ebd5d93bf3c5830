// The configuration file through whole runs: which lines are entries, the
// heading and the echo of each entry, the reports for a missing file and for
// a file without entries, the capacity of the head table, and the file held
// open until the run ends.
#include "config/cfg_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fake_dos.h"
#include "support/fake_run.h"
#include "support/texts.h"

namespace zukira {
namespace {

using platform::FakeDos;
using platform::KeyRole;
using platform::KeyStroke;
using test::BannerLine;
using test::CapacityNotice;
using test::CatchAllLine;
using test::DirectoryReport;
using test::DispatchMachine;
using test::EmptyTableReport;
using test::FoundLine;
using test::IndexIn;
using test::JudgingLine;
using test::LaunchLine;
using test::Lines;
using test::NoSlotReport;
using test::NotFoundReport;
using test::Readable;
using test::StopReportHead;
using test::TableHeading;
using test::TrapLine;

// The host's spelling of the path, which the read counts and the Close log entries use. The Open
// entries carry the DOS spelling instead, /WORK/CFG\ZUKIRA.CFG.
constexpr const char* kHostPath = "/work/cfg/ZUKIRA.CFG";

// What LoadCfg printed after its heading, up to the empty line that the
// matching begins with; "(none)" when the run never got there.
std::string Listed(const std::string& out) {
  std::size_t start = out.find(TableHeading());
  if (start == std::string::npos) return "(no heading)";
  start += TableHeading().size();
  // The CR LF in the search text is the empty line before the matching, so it stays out of the
  // result. Runs that stop during the listing or end with an empty table have no judging line and
  // give "(no matching)".
  std::size_t end = out.find("\r\n" + JudgingLine(), start);
  if (end == std::string::npos) return "(no matching)";
  return out.substr(start, end - start);
}

// The machine gets a configuration file because a pointer to its text is passed; tests of a
// missing file call DispatchMachine without it. The one key answers a report that waits, and stays
// unused when the run launches a command.
FakeDos Started(const std::string& tail, const std::string& config) {
  FakeDos dos = DispatchMachine(tail, &config);
  dos.TypeDuringWait("x");
  return dos;
}

int CountIn(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// The comment test comes first and is strict: a quote as the first byte, or exactly "REM " in
// upper case with its blank. REM A,B is thus a comment in spite of its comma, while " REM A,B",
// "rem A,B" and "REM,A" are entries. Of the remaining lines, those with a half-width comma are
// entries and those without one are kOther.
TEST(ClassifyLine, CommentEntryAndOther) {
  struct Case {
    std::string line;
    LineKind kind;
  };
  // Where B follows a hex escape the literal is split in two, because B is a hex digit and would
  // be read as part of the escape.
  const Case cases[] = {
      {"'A,B", LineKind::kComment},
      {"'", LineKind::kComment},
      {"REM A,B", LineKind::kComment},
      {"REM ", LineKind::kComment},
      {"REM ,", LineKind::kComment},
      {" 'A,B", LineKind::kEntry},
      {" REM A,B", LineKind::kEntry},
      {"\x81\x40REM A,B", LineKind::kEntry},
      {"rem A,B", LineKind::kEntry},
      {"Rem A,B", LineKind::kEntry},
      {"REM,A", LineKind::kEntry},
      {"REM\tA,B", LineKind::kEntry},
      {"REMA,B", LineKind::kEntry},
      {"REM", LineKind::kOther},
      {"REM\t", LineKind::kOther},
      {"rem A", LineKind::kOther},
      {"", LineKind::kOther},
      {"MEMO TYPE", LineKind::kOther},
      {"A\x81\x43" "B", LineKind::kOther},  // a full-width comma is a character
      {"A\x81\x41" "B", LineKind::kOther},  // so is the ideographic comma
      {",", LineKind::kEntry},
      {",CMD", LineKind::kEntry},
      {"A,", LineKind::kEntry},
      {"A,B,C", LineKind::kEntry},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyLine(c.line), c.kind) << "\"" << Readable(c.line) << "\"";
  }
}

TEST(LoadCfg, EchoesEachEntryLineAndNothingElse) {
  struct Case {
    const char* name;
    std::string line;
    bool entry;
  };
  // The NUL row needs its length of 8 spelled out, as a plain literal would end at the NUL. With
  // the NUL dropped, the line reads REM A,B and is a comment.
  const Case cases[] = {
      {"quote comment", "'A,B", false},
      {"REM comment", "REM A,B", false},
      {"comment holding commas", "REM ,,,", false},
      {"blank before the quote", " 'A,B", true},
      {"blanks before REM", "  REM A,B", true},
      {"REM in lower case", "rem A,B", true},
      {"REM and a comma", "REM,A", true},
      {"REM alone", "REM", false},
      {"REM and a tab", "REM\tA,B", true},
      {"REM and a tab, no comma", "REM\tA", false},
      {"a line without a comma", "MEMO TYPE", false},
      {"a full-width comma", "MEMO\x81\x43TYPE", false},
      {"an empty line", "", false},
      {"the comma first", ",TYPE", true},
      {"the comma last", "MEMO,", true},
      {"several commas", "A,B,C,,", true},
      {"blanks around the comma", " A , B ", true},
      {"a full-width comma before the comma", "A\x81\x43" "B,C", true},
      {"NUL makes REM and a blank", std::string("REM\0 A,B", 8), false},
  };
  for (const Case& c : cases) {
    // The Z,Z line keeps the table from being empty. Without it the rows that hold no entry would
    // end in the empty table report, and Listed would find no judging line to stop at.
    FakeDos dos = Started("MEMO.TXT /BAT", c.line + "\r\nZ,Z\r\n");
    dos.stdout_console = false;  // the echo as bytes, a tab unexpanded
    EXPECT_EQ(test::RunOn(dos), 0);
    std::string want = (c.entry ? Lines({" " + c.line}) : "") + Lines({" Z,Z"});
    EXPECT_EQ(Listed(dos.out), want)
        << c.name << "\n got: " << Readable(Listed(dos.out))
        << "\nwant: " << Readable(want);
  }
}

// The comments and the empty line leave no echo, and MEMO is found before !OTHER! can catch the
// name. The tail is typed in lower case but appears as MEMO.TXT in the launch line. No wait for a
// key may occur, since a launch shows no report.
TEST(LoadCfg, WholeOutputOfAnOrdinaryRun) {
  FakeDos dos = Started("memo.txt /bat",
                        "' ZUKIRA.CFG\r\nREM head,command\r\n\r\n"
                        "DOC,EDIT\r\nMEMO,TYPE\r\n!OTHER!,VIEW\r\n");
  EXPECT_EQ(test::RunOn(dos), 0);
  std::string want = BannerLine() + DirectoryReport("/work/cfg") + TableHeading() +
                     Lines({" DOC,EDIT", " MEMO,TYPE", " !OTHER!,VIEW", ""}) + JudgingLine() +
                     FoundLine("MEMO") + LaunchLine("TYPE MEMO.TXT ");
  EXPECT_EQ(dos.out, want) << "\n got: " << Readable(dos.out)
                           << "\nwant: " << Readable(want);
  EXPECT_EQ(dos.keyboard_waits, 0);
}

TEST(LoadCfg, HeadAndCommandKeepTheirBytes) {
  struct Case {
    const char* name;
    std::string config;
    std::string tail;
    std::string found;   // the head in the found line
    std::string launch;  // LaunchLine
  };
  // A line is split at its first comma and neither side is trimmed: "A ,  B C,D" gives the head "A
  // " and the command "  B C,D". The launch line is the command, one blank, and the tail up to
  // /BAT, blanks included. An empty command therefore leaves " MEMO ". The rows with X,1 show that
  // a CR alone ends a line and that the last line needs no line end; otherwise MEMO would be part
  // of the command of X.
  const Case cases[] = {
      {"blanks around the comma", "A ,  B C,D\r\n", "A  /BAT", "A ", "  B C,D A  "},
      {"REM and a comma stores the head REM", "REM,CMD\r\n", "REMARK /BAT", "REM",
       "CMD REMARK "},
      {"blank before REM belongs to the head", " REM X,CMD\r\n!OTHER!,O\r\n",
       "REM X /BAT", "!OTHER!", "O REM X "},
      {"the comma last: empty command", "MEMO,\r\n", "MEMO /BAT", "MEMO", " MEMO "},
      {"NUL inside the head is dropped", std::string("ME\0MO,TY\0PE\r\n", 13),
       "MEMO /BAT", "MEMO", "TYPE MEMO "},
      {"CR alone and no final line end", "X,1\rMEMO,TYPE", "MEMO /BAT", "MEMO",
       "TYPE MEMO "},
      {"CR CR LF", "X,1\r\r\nMEMO,TYPE\r\n", "MEMO /BAT", "MEMO", "TYPE MEMO "},
  };
  for (const Case& c : cases) {
    FakeDos dos = Started(c.tail, c.config);
    EXPECT_EQ(test::RunOn(dos), 0);
    // True for the row that expects the catch-all, which has a line of its own in place of the
    // found line with a head.
    bool found = c.found == "!OTHER!";
    std::string want =
        JudgingLine() + (found ? CatchAllLine() : FoundLine(c.found)) + LaunchLine(c.launch);
    EXPECT_NE(dos.out.find(want), std::string::npos)
        << c.name << "\n got: " << Readable(dos.out) << "\nwant: " << Readable(want);
  }
}

// The report follows the directory lines directly, with no table heading between them. The run
// still returns 0, so the missing file shows in the output and in the empty list of executed
// programs, not in the status.
TEST(LoadCfg, NotFoundReport) {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT");
  dos.TypeDuringWait("x");
  EXPECT_EQ(test::RunOn(dos), 0);
  std::string want = BannerLine() + DirectoryReport("/work/cfg") + NotFoundReport();
  EXPECT_EQ(dos.out, want) << "\n got: " << Readable(dos.out)
                           << "\nwant: " << Readable(want);
  EXPECT_GT(dos.keyboard_waits, 0);
  EXPECT_FALSE(dos.stalled);
  EXPECT_EQ(dos.closing_prompts, 0);
  EXPECT_EQ(dos.open_files, 0);
  EXPECT_TRUE(dos.executed.empty());
}

TEST(LoadCfg, NotFoundReportWaitsForItsKey) {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT");
  EXPECT_EQ(test::RunOn(dos), 0);
  // Without a key the fake hangs up during the wait, which ends as a break.
  EXPECT_TRUE(dos.stalled);
}

TEST(LoadCfg, EmptyTableReport) {
  // The byte 0x1A ends the file wherever it stands, so the MEMO,TYPE entries behind it are not
  // seen. Unlike a missing file, each of these brings the table heading before the report.
  const std::string configs[] = {
      "",
      "\x1A" "MEMO,TYPE\r\n",
      "'A,B\r\nREM C,D\r\n\r\nNO COMMA HERE\r\nREM\r\n",
      "MEMO\x81\x43TYPE\r\n",
      "X\r\n\x1A" "MEMO,TYPE\r\n",
  };
  for (const std::string& config : configs) {
    FakeDos dos = Started("MEMO.TXT /BAT", config);
    EXPECT_EQ(test::RunOn(dos), 0);
    std::string want =
        BannerLine() + DirectoryReport("/work/cfg") + TableHeading() + EmptyTableReport();
    EXPECT_EQ(dos.out, want) << "config \"" << Readable(config)
                             << "\"\n got: " << Readable(dos.out);
    EXPECT_GT(dos.keyboard_waits, 0);
    EXPECT_FALSE(dos.stalled);
    EXPECT_TRUE(dos.executed.empty());
  }
}

// Adding 100 keeps the numbers in the heads equally long, so that no head is the start of another,
// as H1 would be of H10. Entry 1 is H101,C1 and entry 18 is H118,C18.
std::string EntryLines(int from, int to) {
  std::string lines;
  for (int i = from; i <= to; ++i) {
    lines.append("H").append(std::to_string(100 + i)).append(",C").append(std::to_string(i));
    lines += "\r\n";
  }
  return lines;
}

// Must build the same text as EntryLines, with the one blank that the echo puts before each entry.
std::string Echoes(int from, int to) {
  std::string lines;
  for (int i = from; i <= to; ++i) {
    lines.append(" H").append(std::to_string(100 + i)).append(",C").append(std::to_string(i));
    lines += "\r\n";
  }
  return lines;
}

// One entry short of the table's 18 places, so the listing ends without the notice.
TEST(LoadCfg, SeventeenEntriesGiveNoCapacityNotice) {
  FakeDos dos = Started("MEMO.TXT /BAT", EntryLines(1, 17));
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(Listed(dos.out), Echoes(1, 17)) << Readable(dos.out);
}

// The notice comes as soon as the 18th place is filled, even though the file holds nothing more.
TEST(LoadCfg, ExactlyEighteenEntriesGiveTheCapacityNotice) {
  FakeDos dos = Started("MEMO.TXT /BAT", EntryLines(1, 18));
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(Listed(dos.out), Echoes(1, 18) + CapacityNotice()) << Readable(dos.out);
  // None of the 18 heads fits: the walk ends at the empty slot 19.
  EXPECT_NE(dos.out.find(NoSlotReport()), std::string::npos);
}

TEST(LoadCfg, NothingAfterTheEighteenthEntryIsRead) {
  // Comment lines among the entries do not count; the 19th entry would fit.
  std::string first = "' heads\r\n" + EntryLines(1, 9) + "REM more\r\n\r\n" +
                      EntryLines(10, 18);
  // Entry 19 is the catch-all, which would take any name. The report that no slot fits therefore
  // proves that it was not stored.
  std::string config = first + "!OTHER!,CATCH\r\n" + EntryLines(20, 25);
  FakeDos dos = Started("MEMO.TXT /BAT", config);
  // Reading one byte at a time makes the count of bytes read show where the reader stopped, with
  // no read-ahead mixed in.
  dos.max_read_chunk = 1;
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(Listed(dos.out), Echoes(1, 18) + CapacityNotice()) << Readable(dos.out);
  EXPECT_NE(dos.out.find(NoSlotReport()), std::string::npos) << Readable(dos.out);
  EXPECT_LE(dos.bytes_read[kHostPath], first.size());
  // One byte less is allowed because the CR already ends the 18th line, so its LF may stay unread.
  EXPECT_GE(dos.bytes_read[kHostPath], first.size() - 1);
  EXPECT_TRUE(dos.executed.empty());
}

// The entry before the long line is echoed, the 40000-byte line itself is not: the trap line for
// error 14 follows at once. The stop must also close the file and launch nothing.
TEST(LoadCfg, LineTooLongStopsWithError14) {
  std::string config = "MEMO,TYPE\r\n" + std::string(40000, 'A') + ",X\r\n";
  FakeDos dos = Started("MEMO.TXT /BAT", config);
  EXPECT_EQ(test::RunOn(dos), 0);
  std::string want = Lines({" MEMO,TYPE"}) + TrapLine(14) + StopReportHead();
  EXPECT_NE(dos.out.find(want), std::string::npos) << Readable(dos.out);
  EXPECT_TRUE(dos.executed.empty());
  EXPECT_EQ(dos.open_files, 0);
}

// Every line takes its three steps, comment lines too: the stop after them
// stands three steps further on for each.
TEST(LoadCfg, EachCommentLineTakesThreeSteps) {
  // Returns the step count held in the address of the stop report, or -1 if there is none. The
  // search text is 12 characters long; after it come four hex digits, a separator and four more.
  // The first group counts units of 0x10000 from 0x1000, so 1001 and 0010 give 65536 + 16 = 65552.
  // The return type is written out because the two returns differ, int and long.
  auto stop_step = [](const std::string& comments) -> long {
    std::string config = "MEMO,TYPE\r\n" + comments + std::string(40000, 'A') + ",X\r\n";
    FakeDos dos = Started("MEMO.TXT /BAT", config);
    EXPECT_EQ(test::RunOn(dos), 0);
    std::size_t at = dos.out.find(" at address ");
    if (at == std::string::npos) return -1;
    std::string address = dos.out.substr(at + 12, 9);
    return (std::stol(address.substr(0, 4), nullptr, 16) - 0x1000) * 0x10000 +
           std::stol(address.substr(5, 4), nullptr, 16);
  };
  long none = stop_step("");
  // Without this check, two runs that both lack an address would be compared through their -1
  // values.
  ASSERT_GT(none, 0);
  std::string comments;
  // 30 of the 30000 lines are REM comments and the rest begin with a quote, so both kinds are
  // counted. Their 90000 steps exceed 65536, which makes the count carry into the first group of
  // the address.
  for (int i = 0; i < 30000; ++i) comments += i % 1000 == 999 ? "REM x\r\n" : "' c\r\n";
  EXPECT_EQ(stop_step(comments), none + 3 * 30000);
}

TEST(LoadCfg, FileStaysOpenWhileTheInterpreterRuns) {
  FakeDos dos = Started("MEMO.TXT /BAT", "MEMO,TYPE\r\n");
  EXPECT_EQ(test::RunOn(dos), 0);
  std::ptrdiff_t open = IndexIn(dos.log, "Open /WORK/CFG\\ZUKIRA.CFG");
  std::ptrdiff_t execute = IndexIn(dos.log, "Execute \\COMMAND.COM");
  std::ptrdiff_t close = IndexIn(dos.log, std::string("Close ") + kHostPath);
  // IndexIn gives a negative number for an entry that is not in the log, and that would pass as
  // "earlier" in the comparisons below.
  ASSERT_GE(open, 0);
  ASSERT_GE(execute, 0);
  ASSERT_GE(close, 0);
  EXPECT_LT(open, execute);
  EXPECT_LT(execute, close);
  EXPECT_EQ(CountIn(dos.log, std::string("Close ") + kHostPath), 1);
  EXPECT_EQ(dos.open_files, 0);
}

TEST(LoadCfg, EveryEndClosesTheFile) {
  struct Case {
    const char* name;
    std::string config;
    std::vector<std::string> environment_extra;
    bool break_while_listing;
  };
  // One row for each way a run ends after the file was opened: launch, no match, empty table, full
  // table, a trapped error and a break.
  const Case cases[] = {
      {"launch done", "MEMO,TYPE\r\n", {}, false},
      {"no slot taken", "DOC,EDIT\r\n", {}, false},
      {"empty table", "' nothing\r\n", {}, false},
      {"capacity reached", EntryLines(1, 20), {}, false},
      {"stop by the trap", "MEMO,TYPE\r\n", {"COMSPEC=C:\\NONE.COM"}, false},
      {"break while listing", "MEMO,TYPE\r\nDOC,EDIT\r\n!OTHER!,V\r\n", {}, true},
  };
  for (const Case& c : cases) {
    FakeDos dos = DispatchMachine("MEMO.TXT /BAT", &c.config);
    for (const std::string& entry : c.environment_extra) {
      dos.environment.push_back(entry);
    }
    if (c.break_while_listing) {
      // The break key is struck once the first entry has been echoed, so the listing is cut off
      // before the matching begins and no command runs.
      dos.TypeAfterOutput(" MEMO,TYPE", KeyStroke{KeyRole::kCtrlC, {}});
    }
    dos.TypeDuringWait("y");
    EXPECT_EQ(test::RunOn(dos), 0) << c.name;
    std::string close = std::string("Close ") + kHostPath;
    EXPECT_EQ(CountIn(dos.log, close), 1) << c.name;
    EXPECT_EQ(dos.open_files, 0) << c.name;
    // Closed before the console is restored.
    std::ptrdiff_t closed = IndexIn(dos.log, close);
    std::ptrdiff_t restored = IndexIn(dos.log, "RestoreFunctionKeys");
    // The count of exactly one above ensures that closed is a real position here.
    EXPECT_LT(closed, restored) << c.name;
    if (c.break_while_listing) {
      EXPECT_NE(dos.out.find("*Break*"), std::string::npos) << c.name;
      EXPECT_EQ(Listed(dos.out), "(no matching)") << c.name;
      EXPECT_TRUE(dos.executed.empty()) << c.name;
    }
  }
}

TEST(LoadCfg, MissingFileIsNeverOpenedNorClosed) {
  FakeDos dos = DispatchMachine("MEMO.TXT /BAT");
  dos.TypeDuringWait("x");
  EXPECT_EQ(test::RunOn(dos), 0);
  EXPECT_EQ(CountIn(dos.log, std::string("Close ") + kHostPath), 0);
  EXPECT_EQ(dos.open_files, 0);
}

}  // namespace
}  // namespace zukira
