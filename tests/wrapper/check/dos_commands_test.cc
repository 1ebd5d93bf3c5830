// The table of MS-DOS commands: every command of MS-DOS 3.3 is in it, found
// in any case, each with the host command that does its job or none.
#include "wrapper/check/dos_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/texts.h"

namespace zukira::wrapper {
namespace {

// MS-DOS 3.3's commands, as its manual lists them: those of COMMAND.COM,
// then the programs that come with it.
constexpr std::string_view kMsDos33[] = {
    "BREAK",    "CALL",     "CD",       "CHCP",     "CHDIR",    "CLS",      "COPY",
    "CTTY",     "DATE",     "DEL",      "DIR",      "ECHO",     "ERASE",    "EXIT",
    "FOR",      "GOTO",     "IF",       "MD",       "MKDIR",    "PATH",     "PAUSE",
    "PROMPT",   "RD",       "REM",      "REN",      "RENAME",   "RMDIR",    "SET",
    "SHIFT",    "TIME",     "TYPE",     "VER",      "VERIFY",   "VOL",      "APPEND",
    "ASSIGN",   "ATTRIB",   "BACKUP",   "CHKDSK",   "COMMAND",  "COMP",     "DEBUG",
    "DISKCOMP", "DISKCOPY", "EDLIN",    "EXE2BIN",  "FASTOPEN", "FC",       "FDISK",
    "FIND",     "FORMAT",   "GRAFTABL", "GRAPHICS", "JOIN",     "KEYB",     "LABEL",
    "MODE",     "MORE",     "NLSFUNC",  "PRINT",    "RECOVER",  "REPLACE",  "RESTORE",
    "SELECT",   "SHARE",    "SORT",     "SUBST",    "SYS",      "TREE",     "XCOPY"};

TEST(DosCommands, EveryCommandOfMsDos33IsInTheTable) {
  for (std::string_view name : kMsDos33) {
    const DosCommand* command = FindDosCommand(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->name, name);
    // The second host command comes only after a first.
    EXPECT_TRUE(command->also.empty() || !command->host.empty()) << name;
  }
  std::set<std::string_view> names;
  for (const DosCommand& command : DosCommands()) {
    EXPECT_TRUE(names.insert(command.name).second) << "twice: " << command.name;
  }
}

TEST(DosCommands, FoundInAnyCaseWithTheHostCommandThatDoesTheJob) {
  const std::pair<const char*, const char*> cases[] = {
      {"TYPE", "cat"},  {"type", "cat"},     {"More", "less"}, {"DIR", "ls"},
      {"COPY", "cp"},   {"del", "rm"},       {"REN", "mv"},    {"CLS", "clear"},
      {"MD", "mkdir"},  {"XCOPY", "cp -r"},  {"FIND", "grep"}, {"PRINT", "lp"},
      {"EDLIN", "ed"},  {"EDIT", "\"${VISUAL:-vi}\""},         {"FORMAT", ""}};
  for (const auto& [word, host] : cases) {
    const DosCommand* command = FindDosCommand(word);
    ASSERT_NE(command, nullptr) << word;
    EXPECT_EQ(command->host, host) << word;
  }
  EXPECT_EQ(FindDosCommand("EDLIN")->also, "\"${VISUAL:-vi}\"");
  for (const std::string& word :
       {std::string("less"), std::string("TYPES"), std::string("TYP"), std::string(),
        test::Cp(u8"ｔｙｐｅ"), std::string("/S")}) {
    EXPECT_EQ(FindDosCommand(word), nullptr) << word;
  }
}

// What the host's word of the same name is decides when a lower-case word
// is a slip.
TEST(DosCommands, TheHostsNamesakes) {
  EXPECT_EQ(FindDosCommand("type")->namesake, Namesake::kNeverOpens);
  for (const char* word : {"find", "sort", "date", "time", "dir", "more", "set", "fc"}) {
    EXPECT_EQ(FindDosCommand(word)->namesake, Namesake::kOwn) << word;
  }
  for (const char* word : {"copy", "xcopy", "edlin", "del", "cls"}) {
    EXPECT_EQ(FindDosCommand(word)->namesake, Namesake::kNone) << word;
  }
}

TEST(DosCommands, TheNoteNamesTheHostCommand) {
  EXPECT_EQ(DosCommandNote(*FindDosCommand("type")),
            "TYPE is an MS-DOS command; on this host cat does its job");
  EXPECT_EQ(DosCommandNote(*FindDosCommand("EDLIN")),
            "EDLIN is an MS-DOS command; on this host ed or \"${VISUAL:-vi}\" does its job");
  EXPECT_EQ(DosCommandNote(*FindDosCommand("FORMAT")),
            "FORMAT is an MS-DOS command, and no command of this host does its job");
}

}  // namespace
}  // namespace zukira::wrapper
