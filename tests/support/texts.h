// Helpers for writing expected console output in tests: texts are written in
// UTF-8 and compared as the CP932 bytes the program produces. Below them, the
// program's fixed screen texts as tests expect them, each with its CR LF line
// ends, written once here for every test that checks them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zukira::test {

// CP932 bytes of a UTF-8 text.
std::string Cp(std::u8string_view utf8);
// Each text followed by CR LF.
std::string Lines(std::initializer_list<std::string> lines);
// UTF-8 of CP932 bytes, for readable failure messages.
std::string Readable(std::string_view cp932);
// The bytes as hexadecimal pairs with a blank between them ("81 40"), for failure
// messages about single bytes.
std::string Hex(std::string_view bytes);

// A UTF-8 text as its bytes, as the host passes it in an argument or a name.
std::string Utf8(std::u8string_view text);

// A DOS command tail: its length byte, the bytes, the CR.
std::string DosTail(const std::string& body);

// The full-width blank in CP932.
inline const std::string kWideBlank = "\x81\x40";

// --- The main sequence ---------------------------------------------------------

// The banner line that every run prints first, with its line end.
std::string BannerLine();
// The line that ends both refusals and waits for a key.
std::string RefusalHitAnyLine();
// The refusal of a start without "/BAT": its first line alone, and both.
std::string StartRefusalLine();
std::string StartRefusal();
// The refusal of a "/BAT" with no file name before it: four lines.
std::string MissingNameRefusal();
// The help screen: fourteen lines.
std::string HelpScreen();

// --- The configuration ---------------------------------------------------------

// The directory report when ZUKIRA is set: its first line alone, and both
// lines with the value shown as the program shows it (CP932).
std::string DirectoryGivenLine();
std::string DirectoryReport(const std::string& shown);
// The directory report when ZUKIRA is not set: two lines.
std::string DefaultDirectoryReport();
// The heading of the entry list.
std::string TableHeading();
// The report of a missing ZUKIRA.CFG: its first line alone, and all nine.
std::string NotFoundLine();
std::string NotFoundReport();
// The report of a ZUKIRA.CFG without entries: six lines, the first empty.
std::string EmptyTableReport();
// The two lines after the eighteenth entry.
std::string CapacityNotice();

// --- The dispatch --------------------------------------------------------------

// The heading of the matching, without the empty line that comes before it.
std::string JudgingLine();
// The report of the slot chosen: a head that begins the name, or the
// catch-all.
std::string FoundLine(const std::string& head);
std::string CatchAllLine();
// The two lines when no slot fits.
std::string NoSlotReport();
// The launch line: what comes before the command, and the whole line.
std::string LaunchPrefix();
std::string LaunchLine(const std::string& launch);
// Everything a run with the one-entry table "!OTHER!,cat" prints before its
// launch line, ZUKIRA shown as given: banner, directory report, entry list,
// matching and the catch-all's report.
std::string CatchAllChosen(const std::string& shown);

// --- The ends ------------------------------------------------------------------

// The text of the trap's line, before its number.
std::string TrapText();
// The trap's line for an error number: the number in the zone at column 43.
std::string TrapLine(int number);
// What follows the trap's line up to the location line.
std::string StopReportHead();
// The closing prompt with the line ends around it.
std::string ClosingPrompt();

}  // namespace zukira::test
