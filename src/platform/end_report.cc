/*
 * Turns an EndReport into one line of text and back, and reads the number of the channel that
 * carries it. The writer and the parser share one name table, and the parser takes the fields in
 * the exact order the writer puts them, so a change to one side needs the same change in the
 * other.
 */
#include "platform/end_report.h"

#include <array>
#include <charconv>

namespace zukira::platform {
namespace {

using End = EndReport::End;

constexpr std::array<std::pair<End, std::string_view>, 4> kEndNames = {{
    {End::kOrdinary, "ordinary"},
    {End::kStop, "stop"},
    {End::kBreak, "break"},
    {End::kUntrapped, "untrapped"},
}};

}  // namespace

bool NamesEndReport(std::string_view entry) {
  // The size test keeps the index below in range; the '=' test turns away longer names such as
  // ZUKIRA_END_REPORT2.
  return entry.starts_with(kEndReportVariable) && entry.size() > kEndReportVariable.size() &&
         entry[kEndReportVariable.size()] == '=';
}

std::optional<std::uint64_t> EndReportChannel(std::string_view value) {
  std::uint64_t number = 0;
  auto [rest, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Digits must fill the whole value: "12x" stops at the x and gives nothing.
  if (failure != std::errc() || value.empty() || rest != value.data() + value.size()) {
    return std::nullopt;
  }
  return number;
}

std::string EndReportLine(const EndReport& report) {
  std::string line = "end=";
  for (const auto& [end, name] : kEndNames) {
    if (end == report.end) line += name;
  }
  line += " error=" + std::to_string(report.error);
  line += report.ctrl_copy ? " ctrl-copy=1\n" : " ctrl-copy=0\n";
  return line;
}

std::optional<EndReport> ParseEndReport(std::string_view line) {
  EndReport report;
  // Drops the field from the front of the line if it is there; otherwise the line stays untouched,
  // so another field can be tried.
  auto take = [&line](std::string_view field) {
    if (!line.starts_with(field)) return false;
    line.remove_prefix(field.size());
    return true;
  };
  if (!take("end=")) return std::nullopt;
  bool named = false;
  for (const auto& [end, name] : kEndNames) {
    if (take(name)) {
      report.end = end;
      named = true;
      break;
    }
  }
  if (!named || !take(" error=")) return std::nullopt;
  int error = 0;
  auto [rest, failure] = std::from_chars(line.data(), line.data() + line.size(), error);
  // A signed read accepts "-1", so the range is checked here: 255 passes, 256 does not.
  if (failure != std::errc() || error < 0 || error > 255 || rest == line.data()) {
    return std::nullopt;
  }
  line.remove_prefix(static_cast<std::size_t>(rest - line.data()));
  report.error = static_cast<std::int16_t>(error);
  if (take(" ctrl-copy=1\n")) {
    report.ctrl_copy = true;
  } else if (!take(" ctrl-copy=0\n")) {
    return std::nullopt;
  }
  if (!line.empty()) return std::nullopt;
  return report;
}

}  // namespace zukira::platform
