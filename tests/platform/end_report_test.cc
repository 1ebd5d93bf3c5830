/*
 * Checks the one-line text form of an EndReport in both directions, and the NAME=value entry that
 * carries a channel number. Reports become a line and are parsed back to equal values, while texts
 * that stray from the form must give no report. The entry's name and its number are judged by
 * separate functions, so they are tested apart.
 */
#include "platform/end_report.h"

#include <gtest/gtest.h>

#include <string>

namespace zukira::platform {
namespace {

using End = EndReport::End;

TEST(EndReportTest, TheLineCarriesEveryEndBackWhole) {
  for (const EndReport& report : {EndReport{End::kOrdinary, 0, false},
                                  EndReport{End::kStop, 76, false},
                                  EndReport{End::kBreak, 0, true},
                                  EndReport{End::kUntrapped, 24, true},
                                  EndReport{End::kStop, 255, false}}) {
    std::string line = EndReportLine(report);
    SCOPED_TRACE(line);
    EXPECT_TRUE(line.ends_with("\n"));
    // The first line end must be the last byte, so there is exactly one. For an empty string both
    // sides would be npos, so the check above is needed too.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(ParseEndReport(line), report);
  }
  EXPECT_EQ(EndReportLine({End::kUntrapped, 24, true}), "end=untrapped error=24 ctrl-copy=1\n");
}

TEST(EndReportTest, AnyOtherTextIsNoReport) {
  // An error of 255 passes above and 256 is refused here. The last text is two good lines, which
  // must not be read as one.
  for (std::string_view text : {"", "end=stop error=24 ctrl-copy=1",  // no line end
                                "end=stop error=24 ctrl-copy=1\n\n",
                                "end=stopped error=24 ctrl-copy=1\n",
                                "end=stop error=-1 ctrl-copy=0\n",
                                "end=stop error=256 ctrl-copy=0\n",
                                "end=stop error= ctrl-copy=0\n",
                                "end=stop error=24 ctrl-copy=2\n",
                                "end=stop  error=24 ctrl-copy=0\n",
                                "end=break error=0 ctrl-copy=0\nend=stop error=24 ctrl-copy=1\n"}) {
    EXPECT_FALSE(ParseEndReport(text).has_value()) << text;
  }
}

TEST(EndReportTest, TheVariableNamesADecimalNumber) {
  EXPECT_TRUE(NamesEndReport("ZUKIRA_END_REPORT=3"));
  // An empty value still names the variable; EndReportChannel refuses it below.
  EXPECT_TRUE(NamesEndReport("ZUKIRA_END_REPORT="));
  EXPECT_FALSE(NamesEndReport("ZUKIRA_END_REPORTS=3"));
  EXPECT_FALSE(NamesEndReport("ZUKIRA_END_REPORT"));
  EXPECT_FALSE(NamesEndReport("zukira_end_report=3"));
  EXPECT_EQ(EndReportChannel("3"), 3u);
  EXPECT_EQ(EndReportChannel("1234"), 1234u);
  for (std::string_view value : {"", "-3", "3x", " 3", "0x10", "99999999999999999999999"}) {
    EXPECT_FALSE(EndReportChannel(value).has_value()) << value;
  }
}

}  // namespace
}  // namespace zukira::platform
