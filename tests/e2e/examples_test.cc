// The example configurations that are shipped: every command only shows the
// file that it is given (a pager, a viewer, an editor), so that "opening" a
// file that came from elsewhere never runs what the file holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/cfg_file.h"
#include "e2e/harness.h"
#include "wrapper/check/entry_match.h"

namespace zukira::e2e {
namespace {

TEST(Examples, EveryCommandOnlyShowsItsFile) {
  const std::set<std::string> viewers = {
      "cat", "less", "more", "type", "file", "view", "\"${VISUAL:-vi}\"", "notepad"};
  for (const std::string& example :
       {std::string(ZUKIRA_EXAMPLES) + "/ZUKIRA.CFG",
        std::string(ZUKIRA_EXAMPLES) + "/windows/ZUKIRA.CFG"}) {
    SCOPED_TRACE(example);
    std::optional<std::string> bytes = ReadFile(example);
    ASSERT_TRUE(bytes);
    // Read as the program reads it, every entry up to the 18th.
    LineReader reader(wrapper::BytesSource(*bytes));
    int entries = 0;
    while (reader.HasByte() && entries < 18) {
      std::string_view line = reader.ReadLine();
      if (ClassifyLine(line) != LineKind::kEntry) continue;
      ++entries;
      std::string command(line.substr(line.find(',') + 1));
      EXPECT_TRUE(viewers.contains(command)) << "the entry " << line << " runs " << command;
    }
    EXPECT_GT(entries, 0);
  }
}

}  // namespace
}  // namespace zukira::e2e
