// Where the program looks for its configuration, seen from the host: the DOS
// path that it opens for ZUKIRA's value, that path on the host, and the host
// directory to name when the file is not there.
#include "wrapper/system/cfg_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/posix_drives.h"
#include "support/fake_dos.h"
#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::FakeTree;
using platform::HostCharset;
using platform::PathResolver;
using platform::PosixDrives;
using test::Cp;
using test::Utf8;

const std::string kDriveA = "/home/me/.config/zukira";

class CfgLocationTest : public ::testing::Test {
 protected:
  CfgLocationTest() { drives.roots[0] = kDriveA; }

  // The location for ZUKIRA set to value (host text, the same bytes in the
  // environment as they are ASCII), or unset.
  CfgLocation Locate(const std::optional<std::string>& value) {
    std::vector<std::string> environment = {"PATH=/bin"};
    if (value) environment.push_back("ZUKIRA=" + *value);
    PathResolver resolver(model, drives, tree, HostCharset::Utf8());
    return LocateCfgWith(environment, value, resolver, drives, "/");
  }

  PosixDrives model;
  platform::DriveMap drives;
  FakeTree tree;
};

TEST_F(CfgLocationTest, UnsetIsDriveA) {
  tree.AddFile(kDriveA + "/ZUKIRA.CFG", "X,y\r\n");
  const std::optional<std::string> unset[] = {std::nullopt, ""};
  for (const std::optional<std::string>& value : unset) {
    CfgLocation where = Locate(value);
    EXPECT_FALSE(where.from_variable);
    EXPECT_EQ(where.cfg_dir, "A:\\");
    EXPECT_EQ(where.dos_path, "A:\\ZUKIRA.CFG");
    ASSERT_TRUE(where.file.ok());
    EXPECT_EQ(*where.file.value, kDriveA + "/ZUKIRA.CFG");
    EXPECT_EQ(where.host_dir, kDriveA);
  }
}

TEST_F(CfgLocationTest, DriveAWithoutTheFile) {
  // The directory is there: the file is not.
  tree.AddDirectory(kDriveA);
  CfgLocation where = Locate(std::nullopt);
  EXPECT_FALSE(where.file.ok());
  EXPECT_EQ(where.file.error, DosError::kFileNotFound);
  EXPECT_EQ(where.host_dir, kDriveA);
  // Not even the directory: still named, as drive A:'s.
  tree.Remove(kDriveA);
  where = Locate(std::nullopt);
  EXPECT_FALSE(where.file.ok());
  EXPECT_EQ(where.host_dir, kDriveA);
}

TEST_F(CfgLocationTest, SetWithAndWithoutTrailingSeparator) {
  tree.AddFile("/srv/cfg/ZUKIRA.CFG", "X,y\r\n");
  tree.AddFile("/ZUKIRA.CFG", "X,y\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/cfg", "/srv/cfg"},
      {"/srv/cfg/", "/srv/cfg"},
      {"\\srv\\cfg\\", "/srv/cfg"},
      {"  /SRV/Cfg ", "/srv/cfg"},
      {"/", "/"},
      {"C:\\", "/"},
  };
  for (const auto& [value, dir] : cases) {
    CfgLocation where = Locate(value);
    EXPECT_TRUE(where.from_variable) << value;
    EXPECT_EQ(where.variable, value);
    ASSERT_TRUE(where.file.ok()) << value;
    EXPECT_EQ(*where.file.value, dir == "/" ? "/ZUKIRA.CFG" : dir + "/ZUKIRA.CFG") << value;
    EXPECT_EQ(where.host_dir, dir) << value;
  }
}

TEST_F(CfgLocationTest, SetToAPlaceWithoutTheFile) {
  tree.AddDirectory("/srv/empty");
  CfgLocation where = Locate("/srv/empty");
  EXPECT_EQ(where.file.error, DosError::kFileNotFound);
  EXPECT_EQ(where.host_dir, "/srv/empty");
  EXPECT_EQ(where.cfg_dir, "/SRV/EMPTY\\");

  // No directory to tell, and no fall back on drive A:.
  where = Locate("/srv/none");
  EXPECT_FALSE(where.file.ok());
  EXPECT_EQ(where.file.error, DosError::kPathNotFound);
  EXPECT_EQ(where.host_dir, std::nullopt);
  // A mapped drive whose directory is missing.
  drives.roots['D' - 'A'] = "/mnt/d";
  where = Locate("D:\\");
  EXPECT_EQ(where.file.error, DosError::kNotReady);
  EXPECT_EQ(where.host_dir, std::nullopt);
}

// A drive letter that maps no host directory is named; C: and the mapped
// drives are not.
TEST_F(CfgLocationTest, TheDriveThatMapsNothing) {
  drives.roots['D' - 'A'] = "/mnt/d";
  const std::pair<std::optional<std::string>, char> cases[] = {
      {"B:\\", 'B'},  {"b:cfg", 'B'}, {" z:\\x ", 'Z'}, {"A:\\", 0},  {std::nullopt, 0},
      {"D:\\", 0},    {"C:\\", 0},  {"/srv", 0},        {"\\B:", 0}};
  for (const auto& [value, letter] : cases) {
    EXPECT_EQ(Locate(value).unmapped_drive, letter) << value.value_or("unset");
  }
  drives.roots[0].reset();
  EXPECT_EQ(Locate(std::nullopt).unmapped_drive, 'A');
}

TEST_F(CfgLocationTest, ValueEndingInTrailByte5CGluesTheFileName) {
  // ソ is 0x83 0x5C: no separator is added after it.
  tree.AddFile(Utf8(u8"/srv/ソZUKIRA.CFG"), "X,y\r\n");
  std::vector<std::string> environment = {"ZUKIRA=" + Cp(u8"/srv/ソ")};
  PathResolver resolver(model, drives, tree, HostCharset::Utf8());
  CfgLocation where = LocateCfgWith(environment, Utf8(u8"/srv/ソ"), resolver, drives, "/");
  EXPECT_EQ(where.cfg_dir, Cp(u8"/SRV/ソ"));
  ASSERT_TRUE(where.file.ok());
  EXPECT_EQ(*where.file.value, Utf8(u8"/srv/ソZUKIRA.CFG"));
  EXPECT_EQ(where.host_dir, "/srv");
}

TEST_F(CfgLocationTest, ValuePastTheTextLimitOpensNothing) {
  tree.AddFile(kDriveA + "/ZUKIRA.CFG", "X,y\r\n");
  CfgLocation where = Locate("/" + std::string(40000, 'x'));
  EXPECT_FALSE(where.file.ok());
  EXPECT_EQ(where.file.error, DosError::kBadFileName);
  EXPECT_EQ(where.host_dir, std::nullopt);
}

}  // namespace
}  // namespace zukira::wrapper
