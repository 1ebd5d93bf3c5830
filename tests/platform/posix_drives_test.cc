// The drives of the POSIX host: ZUKIRA_DRIVE_<letter>, the default A: in the
// user's configuration directory, and C: as the host root.
#include "platform/posix_drives.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/fake_dos.h"

namespace zukira::platform {
namespace {

// Each row gives Map its settings through a lookup function, so the real environment plays no
// part. A: is the one drive with a default: its own variable comes first, then XDG_CONFIG_HOME
// with "/zukira" added, then HOME with "/.config/zukira". An empty value passes the choice on to
// the next.
TEST(PosixDrives, ReadsTheDriveVariables) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> settings;
    std::map<char, std::string> roots;  // every other drive unmapped
    bool a_by_default;
  };
  const Case cases[] = {
      {"nothing set", {}, {}, false},
      {"a mapped drive", {{"ZUKIRA_DRIVE_D", "/mnt/d"}}, {{'D', "/mnt/d"}}, false},
      {"every letter but C",
       {{"ZUKIRA_DRIVE_B", "/b"}, {"ZUKIRA_DRIVE_Z", "/z"}, {"ZUKIRA_DRIVE_C", "/c"}},
       {{'B', "/b"}, {'Z', "/z"}},
       false},
      {"empty counts as unset", {{"ZUKIRA_DRIVE_D", ""}}, {}, false},
      {"letter in lower case is not honoured", {{"ZUKIRA_DRIVE_d", "/mnt/d"}}, {}, false},
      {"A: from XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/me"}},
       {{'A', "/cfg/zukira"}}, true},
      {"A: from HOME", {{"HOME", "/home/me"}}, {{'A', "/home/me/.config/zukira"}}, true},
      {"empty XDG_CONFIG_HOME falls to HOME",
       {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/me"}},
       {{'A', "/home/me/.config/zukira"}}, true},
      {"empty HOME: no A:", {{"HOME", ""}}, {}, false},
      {"A: by its own variable",
       {{"ZUKIRA_DRIVE_A", "/floppy"}, {"HOME", "/home/me"}},
       {{'A', "/floppy"}}, false},
      {"empty A: variable falls to the default",
       {{"ZUKIRA_DRIVE_A", ""}, {"HOME", "/home/me"}},
       {{'A', "/home/me/.config/zukira"}}, true},
  };
  for (const Case& c : cases) {
    // The lookup matches a name exactly, so ZUKIRA_DRIVE_d is found only if Map asks for it in
    // that spelling; the row for it expects that no drive comes of it.
    DriveMap map = PosixDrives().Map(
        [&](const std::string& name) -> std::optional<std::string> {
          auto it = c.settings.find(name);
          if (it == c.settings.end()) return std::nullopt;
          return it->second;
        });
    // C: is checked here as well: it must have no root even in the row that sets ZUKIRA_DRIVE_C.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      auto want = c.roots.find(letter);
      const auto& got = map.roots[static_cast<std::size_t>(letter - 'A')];
      if (want == c.roots.end()) {
        // The message is put together only when the check fails, and then got holds a value, so
        // reading it is valid.
        EXPECT_FALSE(got.has_value()) << c.name << ": drive " << letter << " is " << *got;
      } else {
        EXPECT_EQ(got.value_or("(unmapped)"), want->second)
            << c.name << ": drive " << letter;
      }
    }
    EXPECT_EQ(map.a_by_default, c.a_by_default) << c.name;
  }
}

TEST(PosixDrives, DriveCStaysTheHostRoot) {
  PosixDrives model;
  DriveMap map = model.Map(
      [](const std::string& name) -> std::optional<std::string> {
        if (name == "ZUKIRA_DRIVE_C") return "/elsewhere";
        return std::nullopt;
      });
  FakeTree tree;
  // The two files differ only in the root above them, so the one that is found tells which root C:
  // has.
  tree.AddFile("/etc/X.CFG", "root");
  tree.AddFile("/elsewhere/etc/X.CFG", "elsewhere");
  auto r = PathResolver(model, map, tree, HostCharset::Utf8()).ResolveExisting("C:\\etc\\X.CFG");
  ASSERT_TRUE(r.ok());
  // Compares the entries in the tree and not the path's text, so the spelling of the resolved path
  // does not matter.
  EXPECT_EQ(tree.Find(*r.value), tree.Find("/etc/X.CFG"));
}

}  // namespace
}  // namespace zukira::platform
