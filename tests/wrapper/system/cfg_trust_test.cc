// The words of a refusal of a configuration that another user can change:
// what the end-to-end tests cannot make on this host (a file system whose
// owners and modes are made up, a file moved while it is looked at).
#include "wrapper/system/cfg_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zukira::wrapper {
namespace {

TEST(DescribeRefusalTest, NamesTheFileItsOwnerAndTheMend) {
  using Why = CfgRefusal::Why;
  struct Case {
    CfgRefusal refusal;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{.why = Why::kWritable, .path = "/media/stick/ZUKIRA.CFG", .owner = "me", .mode = 0777,
        .made_up_modes = true},
       "/media/stick/ZUKIRA.CFG (owner me, mode 0777) may be written by its group or by "
       "others: nothing is run from a configuration that another user can change; its file "
       "system (FAT, SMB) makes owners and modes up, so chmod cannot mend them: copy "
       "ZUKIRA.CFG to a directory of your own"},
      {{.why = Why::kOwner, .directory = true, .path = "/mnt/share", .owner = "nobody",
        .mode = 0755, .made_up_modes = true},
       "the directory /mnt/share of ZUKIRA.CFG belongs to nobody, not to you or root: nothing "
       "is run from a configuration that another user can change; its file system (FAT, SMB) "
       "makes owners and modes up, so chmod cannot mend them: copy ZUKIRA.CFG to a directory "
       "of your own"},
      {{.why = Why::kMoved, .path = "/home/me/cfg/ZUKIRA.CFG"},
       "/home/me/cfg/ZUKIRA.CFG was moved or replaced while zukira looked at who may change "
       "it; nothing is run"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeRefusal(c.refusal, platform::HostCharset::Utf8()), c.said);
  }
}

}  // namespace
}  // namespace zukira::wrapper
