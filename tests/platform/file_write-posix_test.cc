// Files written whole: a replacement takes the target's place with what its
// caller gives it, or leaves the target and its directory as they were.
#include "platform/file_write-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_listing.h"

namespace zukira::platform {
namespace {

// Gives each test a new directory of its own, so that Names() can be compared with the full list
// of files a test expects.
class FileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zukira-file-write-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Content(const std::string& name) const { return test::BytesOf(Path(name)); }
  std::vector<std::string> Names() const { return test::NamesIn(dir_); }

  std::string dir_;
};

TEST_F(FileWriteTest, AReplacementTakesTheTargetsPlaceWithWhatReadyGivesIt) {
  for (Durability durability : {Durability::kAtomic, Durability::kLasting}) {
    for (bool there : {false, true}) {
      // The pass before left its replacement here; without this the case with no target would find
      // one.
      std::filesystem::remove_all(Path("ZUKIRAEX.BAT"));
      if (there) std::ofstream(Path("ZUKIRAEX.BAT")) << "old";
      bool found_there = false;
      ASSERT_TRUE(ReplaceFile(Path("ZUKIRAEX.BAT"), "new\r\n", durability,
                              [&](int fd, const struct stat* found) {
                                // With no target there, found is expected to be null, so it is
                                // tested before st_mode is read.
                                found_there = found != nullptr && S_ISREG(found->st_mode);
                                // The mode is set through the descriptor and read back from the
                                // target's path below, which shows that the file handed to the
                                // callback is the one that takes the place. fchmod is not narrowed
                                // by the umask, so exactly 0640 is expected.
                                return fchmod(fd, 0640) == 0;
                              }));
      EXPECT_EQ(found_there, there);
      EXPECT_EQ(Content("ZUKIRAEX.BAT"), "new\r\n");
      struct stat st {};
      ASSERT_EQ(stat(Path("ZUKIRAEX.BAT").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0640U);
      EXPECT_EQ(Names(), std::vector<std::string>{"ZUKIRAEX.BAT"}) << "nothing else is left";
    }
  }
}

TEST_F(FileWriteTest, AFailedReplacementLeavesTheTargetAndItsDirectoryAsTheyWere) {
  std::ofstream(Path("ZUKIRA.CFG")) << "MEMO,cat\r\n";
  std::filesystem::create_directory(Path("DIR"));
  struct Case {
    const char* name;
    std::string target;
    bool ready;
    int error;
  };
  for (const Case& c : std::vector<Case>{{"ready refuses", "ZUKIRA.CFG", false, EPERM},
                                         {"a directory in the place", "DIR", true, EISDIR},
                                         {"no such directory", "NONE/X", true, ENOENT}}) {
    // Cleared so that an error left by the case before cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(ReplaceFile(Path(c.target), "new", Durability::kLasting,
                             [&](int, const struct stat*) {
                               // Set in every case, even when the callback agrees. For the
                               // directory, EISDIR must therefore be what the caller sees, and not
                               // an EPERM left over from here.
                               errno = EPERM;
                               return c.ready;
                             }))
        << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    EXPECT_EQ(Content("ZUKIRA.CFG"), "MEMO,cat\r\n") << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(Path("DIR"))) << c.name;
    // A temporary file left behind would show as a third name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"DIR", "ZUKIRA.CFG"})) << c.name;
  }
}

TEST_F(FileWriteTest, WriteAllWritesEveryByteOrSaysWhyNot) {
  // 3145735 bytes: the odd 7 keep the size from being a multiple of any even block size, so a last
  // short piece is covered too.
  const std::string bytes(3 * 1024 * 1024 + 7, 'x');
  int fd = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(WriteAll(fd, bytes));
  close(fd);
  EXPECT_EQ(Content("out"), bytes);

  // A descriptor open only for reading makes write fail with EBADF, with no need for a full disk.
  fd = open(Path("out").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_FALSE(WriteAll(fd, "x"));
  EXPECT_EQ(errno, EBADF);
  close(fd);
}

}  // namespace
}  // namespace zukira::platform
