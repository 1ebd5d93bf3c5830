// How a run of the program ended, for the caller that started it: the exit
// status is 0 on every end, as MS-DOS gives it, and the program writes
// nothing on standard error, so a caller that asks (the wrapper) learns the
// rest as MS-DOS tells a parent how its child ended (function 4Dh): which
// end it took, the error that stopped it, and whether CTRL+COPY was pressed.
//
// On a host the caller asks by naming, in the program's environment, the
// descriptor or handle of a pipe of its own; the program writes one line
// there as it ends. The line's form is written once, here, for both sides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zukira::platform {

struct EndReport {
  enum class End : std::uint8_t { kOrdinary, kStop, kBreak, kUntrapped };
  End end = End::kOrdinary;
  std::int16_t error = 0;  // the error of a stop or of an untrapped end; 0 for none
  bool ctrl_copy = false;  // CTRL+COPY (the printer echo's key) was pressed

  bool operator==(const EndReport&) const = default;
};

// The variable that names the pipe: a descriptor, or a handle's number, in
// decimal. It is the caller's, not a DOS variable: the program leaves it out
// of its environment.
inline constexpr std::string_view kEndReportVariable = "ZUKIRA_END_REPORT";
// Whether an environment entry ("NAME=value") is that variable's.
bool NamesEndReport(std::string_view entry);
// The number that the variable's value gives; nothing for any other text.
std::optional<std::uint64_t> EndReportChannel(std::string_view value);

// The line, LF included.
std::string EndReportLine(const EndReport& report);
// The report of a line that EndReportLine made; nothing for any other text.
std::optional<EndReport> ParseEndReport(std::string_view line);

}  // namespace zukira::platform
