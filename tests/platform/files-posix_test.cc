// The host tree's listing: the names of each length, as a real directory of
// the host gives them, whatever the length of the records that hold them.
#include "platform/tree-posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zukira::platform {
namespace {

TEST(PosixTreeTest, HandsOnTheNamesOfTheLengthsAskedFor) {
  char pattern[] = "/tmp/zukira-tree-test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Names of every length from 1 to 40 bytes, and some beyond ASCII, so that
  // every rounding of a record to 8 bytes is met.
  std::vector<std::string> names;
  for (std::size_t n = 1; n <= 40; ++n) names.push_back(std::string(n, 'a' + n % 26));
  names.push_back("\xE3\x83\xA1\xE3\x83\xA2.txt");
  names.push_back(std::string(255, 'z'));
  for (const std::string& name : names) {
    int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name.size();
    close(fd);
  }
  PosixTree tree;
  auto listed = [&](std::size_t shortest, std::size_t longest) {
    std::vector<std::string> got;
    tree.ForEachNameOfLength(dir, shortest, longest,
                             [&](std::string_view name) { got.emplace_back(name); });
    std::sort(got.begin(), got.end());
    return got;
  };
  const std::pair<std::size_t, std::size_t> ranges[] = {
      {0, 255}, {1, 1}, {4, 4}, {5, 5}, {11, 11}, {12, 12}, {13, 13}, {19, 20}, {3, 255},
      {12, 255}, {40, 40}, {41, 254}, {255, 255}, {0, 0}};
  for (const auto& [shortest, longest] : ranges) {
    std::vector<std::string> want;
    for (const std::string& name : names) {
      if (name.size() >= shortest && name.size() <= longest) want.push_back(name);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listed(shortest, longest), want) << shortest << " to " << longest;
  }
  std::vector<std::string> all = tree.List(dir);
  EXPECT_EQ(all.size(), names.size());  // . and .. left out
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zukira::platform
