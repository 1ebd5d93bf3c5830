// Files written whole on Windows: a replacement takes the target's place, or
// leaves the target and its folder as they were.
#include "platform/file_write-win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_listing.h"

namespace zukira::platform {
namespace {

// Gives each test an empty folder under the system's temporary one, removed again afterwards.
class FileWriteWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Windows uses ids again,
    // so a folder left by an earlier run may have this name and is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("zukira-file-write-test-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::wstring Path(const char* name) const { return (dir_ / name).wstring(); }
  std::string Content(const char* name) const { return test::BytesOf(dir_ / name); }
  std::vector<std::string> Names() const { return test::NamesIn(dir_); }

  std::filesystem::path dir_;
};

TEST_F(FileWriteWin32Test, AReplacementTakesTheTargetsPlaceAndLeavesNothingElse) {
  struct Case {
    const char* name;
    Durability durability;
    bool there;
    bool replaced;
  };
  for (const Case& c : std::vector<Case>{{"a new script", Durability::kAtomic, false, true},
                                         {"over a script", Durability::kAtomic, true, true},
                                         {"over a kept file", Durability::kLasting, true, true},
                                         // ReplaceFileW keeps what the file was: one is there.
                                         {"a kept file not there", Durability::kLasting, false,
                                          false}}) {
    // The cases share one folder, so the file left by the case before has to go before this one
    // decides whether a target is there.
    std::filesystem::remove_all(dir_ / "ZUKIRA.CFG");
    if (c.there) std::ofstream(dir_ / "ZUKIRA.CFG", std::ios::binary) << "old";
    EXPECT_EQ(ReplaceFile(Path("ZUKIRA.CFG"), "MEMO,cat\r\n", c.durability), c.replaced)
        << c.name;
    std::vector<std::string> left;  // no file of the replacement's own
    // A target is expected afterwards if it was put there or the replacement worked. For the kept
    // file not there both are false, so the folder must be empty: a failed replacement may not
    // leave its own file either.
    if (c.replaced || c.there) left.push_back("ZUKIRA.CFG");
    EXPECT_EQ(Names(), left) << c.name;
    if (c.replaced || c.there) {
      EXPECT_EQ(Content("ZUKIRA.CFG"), c.replaced ? "MEMO,cat\r\n" : "old") << c.name;
    }
  }
}

TEST_F(FileWriteWin32Test, WriteAllWritesEveryByteOrFails) {
  // 196615 bytes, 7 more than three blocks of 64 KiB, so that the end does not fall on a block's
  // edge.
  const std::string bytes(3 * 65536 + 7, 'x');
  // Share mode 0 keeps others from opening the file while this handle is open, so it must be
  // closed before Content reads the file back.
  HANDLE file = CreateFileW(Path("out").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteAll(file, bytes));
  CloseHandle(file);
  EXPECT_EQ(Content("out"), bytes);

  // A handle without write access makes the write fail at once.
  file = CreateFileW(Path("out").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteAll(file, "x"));
  CloseHandle(file);
}

}  // namespace
}  // namespace zukira::platform
