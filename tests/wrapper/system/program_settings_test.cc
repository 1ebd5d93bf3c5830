// The settings that the program, started in a directory of the run's own,
// gets: places made absolute as the program reads them, and no COMSPEC.
#include "wrapper/system/program_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

using platform::HostCharset;
using test::Utf8;

TEST(AbsoluteCfgDirSettingTest, TakesThePlaceFromTheUsersDirectoryAsTheProgramReadsIt) {
  struct Case {
    const char* label;
    std::string value, user_dir, absolute;
  };
  const std::string table = Utf8(u8"/tmp/表");  // its last byte is 0x5C in CP932
  const std::vector<Case> cases = {
      {"a relative name", "cfg", "/home/me", "/home/me/cfg"},
      {"blanks around it, trimmed first", "  cfg ", "/home/me", "/home/me/cfg"},
      {"full-width blanks", Utf8(u8"\u3000cfg\u3000"), "/home/me", "/home/me/cfg"},
      {"a tab, which is no blank", "\tcfg", "/home/me", "/home/me/\tcfg"},
      {"blanks alone: the current directory", "   ", "/home/me", "/home/me/"},
      {"C: alone: the user's directory", "C:", "/home/me", "/home/me/"},
      {"c: alone with blanks", " c: ", "/home/me", "/home/me/"},
      {"C:name", "C:cfg", "/home/me", "/home/me/cfg"},
      {"c:name", "c:cfg", "/home/me", "/home/me/cfg"},
      {"c:..\\name", "c:..\\cfg", "/home/me", "/home/me/..\\cfg"},
      {"from the root of /", "cfg", "/", "/cfg"},
      {"a directory ending in 0x5C", "cfg", table, table + "/cfg"},
      {"Japanese", Utf8(u8"設定"), "/home/me", Utf8(u8"/home/me/設定")},
      {"bytes that are not UTF-8", "cfg\xff", "/home/me", "/home/me/cfg\xff"},
      // The same place from every directory: kept as it is, blanks too.
      {"an absolute path", "/etc/zukira", "/home/me", "/etc/zukira"},
      {"a backslash path", "\\etc\\zukira", "/home/me", "\\etc\\zukira"},
      {"C:/ path", "C:/etc/zukira", "/home/me", "C:/etc/zukira"},
      {"c:\\ path with a blank before it", " c:\\etc", "/home/me", " c:\\etc"},
      {"another drive", "A:", "/home/me", "A:"},
      {"another drive's relative path", "b:cfg", "/home/me", "b:cfg"},
      {"a device", "CONS:", "/home/me", "CONS:"},
      {"a device in lower case after a blank", " lpt1:x", "/home/me", " lpt1:x"},
      {"PIPE:", "pipe:", "/home/me", "pipe:"},
      {"empty: unset", "", "/home/me", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AbsoluteCfgDirSetting(c.value, c.user_dir, HostCharset::Utf8()), c.absolute)
        << c.label;
  }
  // Under a Shift-JIS locale the full-width blank is 0x81 0x40.
  EXPECT_EQ(AbsoluteCfgDirSetting("\x81\x40" "cfg", "/w", HostCharset::ShiftJis()), "/w/cfg");
}

TEST(AbsolutePrinterSettingTest, TakesAHostPathAsItStands) {
  EXPECT_EQ(AbsolutePrinterSetting("prn.txt", "/home/me"), "/home/me/prn.txt");
  EXPECT_EQ(AbsolutePrinterSetting(" prn.txt", "/home/me"), "/home/me/ prn.txt");
  EXPECT_EQ(AbsolutePrinterSetting("C:prn", "/home/me"), "/home/me/C:prn");
  EXPECT_EQ(AbsolutePrinterSetting("prn", "/"), "/prn");
  EXPECT_EQ(AbsolutePrinterSetting("/dev/usb/lp0", "/home/me"), "/dev/usb/lp0");
  EXPECT_EQ(AbsolutePrinterSetting("", "/home/me"), "");
}

TEST(ProgramEnvironmentFromTest, PlacesMadeAbsoluteAndNoComspec) {
  const std::vector<std::string> entries = {
      "PATH=/bin",       "COMSPEC=/bin/evil", "ZUKIRA=cfg", "ZUKIRA_PRINTER=prn",
      "ZUKIRA_DRIVE_A=/a", "comspec=x",       "ZUKIRAX=cfg", "ZUKIRA"};
  EXPECT_EQ(ProgramEnvironmentFrom(entries, std::string("/w"), HostCharset::Utf8()),
            (std::vector<std::string>{"PATH=/bin", "ZUKIRA=/w/cfg", "ZUKIRA_PRINTER=/w/prn",
                                      "ZUKIRA_DRIVE_A=/a", "comspec=x", "ZUKIRAX=cfg", "ZUKIRA"}));
  // Where the user's directory cannot be told, the places stay as they are.
  EXPECT_EQ(ProgramEnvironmentFrom({"ZUKIRA=cfg", "COMSPEC=x"}, std::nullopt, HostCharset::Utf8()),
            (std::vector<std::string>{"ZUKIRA=cfg"}));
}

}  // namespace
}  // namespace zukira::wrapper
