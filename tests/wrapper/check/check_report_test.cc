// What zukira --check says: each finding in words (in English, with no
// catalog bound), the report's lines and status, and why the configuration
// that the program would read cannot be opened.
#include "wrapper/check/check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/texts.h"
#include "wrapper/launch/launch_script.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::HostCharset;
using test::Cp;
using test::Utf8;

// Fixes the wording, the output streams and the status of the check's report, in English and for a
// UTF-8 host. Findings and configuration places are built by hand, so no configuration file is
// read and no drive looked up. DescribeFinding words a single finding; ReportFindings puts the
// file name and line before such texts and returns the status. For a configuration that cannot be
// opened WhyNotOpened gives the reason, and TrailByteNote covers a value that ends in a 0x5C
// second byte. FileToCheck chooses the path and writes those messages to stderr.
struct FindingCase {
  Finding finding;
  std::string want;
};

// Ends each of the UTF-8 texts, with or without a count. It is a std::string so that + can join it
// to a literal.
const std::string kIconv = " (convert the file: iconv -f UTF-8 -t CP932)";

TEST(CheckReportTest, EachFindingInWords) {
  // Asked of the launch code, so that the wanted text follows its limit instead of repeating a
  // number.
  const std::size_t max_line = MaxLaunchLine();
  // Some fields choose the sentence instead of being printed. For UTF-8 text a nonzero other_line
  // adds that no head fits, and count is the number of further lines: 0 drops the phrase, 1 takes
  // the singular, 3 the plural. For a byte outside CP932 count is its place in the line, from 1,
  // and the byte has two hex digits, so 0x0B keeps its zero. For kRunsTheName a count of 1 means
  // that the file itself runs as shell code. A DOS path has either a place or, in byte, the letter
  // of an unmapped drive.
  const FindingCase cases[] = {
      {{.problem = Problem::kWholeFileOneLine},
       "the lines end in LF alone, without CR: the program reads the whole file as one line "
       "(save it with CR LF line ends)"},
      {{.problem = Problem::kLfLineEnds, .line = 2},
       "this line ends in LF alone, without CR: the program reads it and the lines after it, "
       "up to the next CR, as one line"},
      // UTF-8 text: on this line alone, on one more, on more; with a head
      // written in UTF-8 (other_line) or without.
      {{.problem = Problem::kUtf8Text, .line = 1},
       "the text is UTF-8, not CP932: the program reads it as CP932 and shows it garbled" +
           kIconv},
      {{.problem = Problem::kUtf8Text, .line = 1, .count = 1},
       "the text is UTF-8, not CP932, here and on 1 more line: the program reads it as CP932 "
       "and shows it garbled" + kIconv},
      {{.problem = Problem::kUtf8Text, .line = 1, .count = 3},
       "the text is UTF-8, not CP932, here and on 3 more lines: the program reads it as "
       "CP932 and shows it garbled" + kIconv},
      {{.problem = Problem::kUtf8Text, .line = 1, .other_line = 1},
       "the text is UTF-8, not CP932: the program reads it as CP932, shows it garbled, and no "
       "head written in UTF-8 fits a name" + kIconv},
      {{.problem = Problem::kUtf8Text, .line = 1, .other_line = 2, .count = 1},
       "the text is UTF-8, not CP932, here and on 1 more line: the program reads it as CP932, "
       "shows it garbled, and no head written in UTF-8 fits a name" + kIconv},
      {{.problem = Problem::kUtf8Text, .line = 1, .other_line = 2, .count = 2},
       "the text is UTF-8, not CP932, here and on 2 more lines: the program reads it as "
       "CP932, shows it garbled, and no head written in UTF-8 fits a name" + kIconv},
      {{.problem = Problem::kNotCp932, .line = 4, .count = 7, .byte = 0xA0},
       "byte 7 (0xA0) is not CP932 text"},
      {{.problem = Problem::kNotCp932, .line = 4, .count = 1, .byte = 0x0B},
       "byte 1 (0x0B) is not CP932 text"},
      {{.problem = Problem::kLowerCaseHead, .line = 1, .head = "txt"},
       "the head \"txt\" has lower-case letters: it never matches, as names are compared in "
       "upper case"},
      {{.problem = Problem::kBlankFirstHead, .line = 1, .head = " TXT"},
       "the head \" TXT\" begins with a blank: it never matches, as names are compared "
       "without blanks at their start"},
      {{.problem = Problem::kAfterCatchAll, .line = 5, .head = "TXT", .other_line = 3},
       "the entry \"TXT\" is never reached: !OTHER! on line 3 takes every name first"},
      {{.problem = Problem::kAfterEmptyHead, .line = 5, .head = "TXT", .other_line = 2},
       "the entry \"TXT\" is never reached: the empty head on line 2 ends the search"},
      {{.problem = Problem::kBeyondCapacity, .line = 19, .head = "TXT"},
       "the entry \"TXT\" is never read: the program reads the first 18 entries only"},
      {{.problem = Problem::kShadowedHead, .line = 3, .head = "MEMO", .other_head = "ME",
        .other_line = 1},
       "the head \"MEMO\" never wins: the head \"ME\" on line 1 begins it and is tried first "
       "(put the longer head above)"},
      {{.problem = Problem::kDuplicateHead, .line = 3, .head = "ME", .other_line = 1},
       "the head \"ME\" is already on line 1: this entry is never chosen"},
      {{.problem = Problem::kCommandTooLong, .line = 1, .head = "ME", .count = 300},
       "the command of \"ME\" is 300 bytes long: with any name the launch line passes " +
           std::to_string(max_line) + " bytes, and the program stops with error 5"},
      {{.problem = Problem::kLineTooLong, .line = 9},
       "the line is longer than the program can read: it stops with error 14 here (the rest "
       "of the file was not checked)"},
      {{.problem = Problem::kNoEntry},
       "no line is an entry (HEAD,COMMAND): the program reports that the file gives no file "
       "head"},
      {{.problem = Problem::kEmptyCommand, .line = 1, .head = "ME"},
       "the entry \"ME\" has no command: when it is chosen, nothing runs (put the command "
       "after the comma)"},
      {{.problem = Problem::kBlankLastHead, .line = 1, .head = "MEMO ", .count = 1},
       "the head \"MEMO \" ends in a blank: a name is followed by one blank, so it fits the "
       "name \"MEMO\" itself but no longer name such as \"MEMO.TXT\" (drop the blank to fit "
       "every name that begins so)"},
      {{.problem = Problem::kBlankLastHead, .line = 1, .head = "MEMO  ", .count = 2},
       "the head \"MEMO  \" ends in 2 blanks: a name is followed by one blank only, so it fits "
       "no name that does not hold the others itself (drop the blanks)"},
      {{.problem = Problem::kHiddenByEndMark, .line = 2, .count = 1},
       "this line holds a 0x1A byte, the DOS end-of-file mark: the program stops reading "
       "there, and the 1 entry after it is never read"},
      {{.problem = Problem::kHiddenByEndMark, .line = 2, .count = 4},
       "this line holds a 0x1A byte, the DOS end-of-file mark: the program stops reading "
       "there, and the 4 entries after it are never read"},
      {{.problem = Problem::kFullTable, .line = 18},
       Utf8(u8"exactly 18 entries fill the table: no entry is ignored, but the screen says "
            u8"\"実行文指定が最大値(19)を超えました\"")},
      // MS-DOS habits, and the name run as code.
      {{.problem = Problem::kDosCommand, .line = 1, .head = Cp(u8"ﾒﾓ"), .word = "TYPE",
        .example = Cp(u8"ﾒﾓ,cat")},
       Utf8(u8"the entry \"ﾒﾓ\" has the command \"TYPE\", an MS-DOS command that this host "
            u8"does not have: write cat instead (ﾒﾓ,cat)")},
      {{.problem = Problem::kDosCommand, .line = 1, .head = "C", .count = 1, .word = "XCOPY",
        .switches = "/S", .example = "C,cp -r"},
       "the entry \"C\" has the command \"XCOPY\", an MS-DOS command that this host does not "
       "have: write cp -r instead (C,cp -r); its DOS switch /S is left out, as cp -r would take "
       "it for a file name"},
      {{.problem = Problem::kDosCommand, .line = 1, .head = "C", .count = 2, .word = "XCOPY",
        .switches = "/S /E", .example = "C,cp -r"},
       "the entry \"C\" has the command \"XCOPY\", an MS-DOS command that this host does not "
       "have: write cp -r instead (C,cp -r); its DOS switches /S /E are left out, as cp -r "
       "would take them for file names"},
      {{.problem = Problem::kDosCommand, .line = 1, .head = "E", .word = "EDLIN", .example = "E,ed"},
       "the entry \"E\" has the command \"EDLIN\", an MS-DOS command that this host does not "
       "have: write ed or \"${VISUAL:-vi}\" instead (E,ed)"},
      {{.problem = Problem::kDosCommand, .line = 1, .head = "F", .word = "FORMAT"},
       "the entry \"F\" has the command \"FORMAT\", an MS-DOS command that this host does not "
       "have, nor one that does its job"},
      {{.problem = Problem::kDosSwitch, .line = 1, .head = "S", .count = 1, .word = "sort",
        .switches = "/R", .example = "S,sort"},
       "the entry \"S\" has the command \"sort\" with the DOS switch /R, which the host's sort "
       "takes for a file name: write it as S,sort"},
      {{.problem = Problem::kDosSwitch, .line = 1, .head = "D", .count = 2, .word = "dir",
        .switches = "/W /P", .example = "D,ls"},
       "the entry \"D\" has the command \"dir\" with the DOS switches /W /P, which the host's "
       "dir takes for file names: write it as D,ls"},
      {{.problem = Problem::kDosArgument, .line = 1, .head = "F", .word = "find",
        .example = "F,grep \"x\""},
       "the entry \"F\" has the command \"find\" with a quoted argument, as the MS-DOS command "
       "takes one, but the host's find does another job: write it as F,grep \"x\""},
      {{.problem = Problem::kTypeBuiltin, .line = 1, .head = "MEMO", .word = "type",
        .example = "MEMO,cat"},
       "the entry \"MEMO\" has the command \"type\", the shell's built-in type, which tells "
       "what kind of command a name is and never shows a file: write it as MEMO,cat"},
      {{.problem = Problem::kDosPath, .line = 1, .head = "BAT", .word = "A:\\BIN\\MIEL.EXE",
        .place = "/home/me/.config/zukira/BIN/MIEL.EXE"},
       "the entry \"BAT\" has the command \"A:\\BIN\\MIEL.EXE\", a DOS path: the shell takes "
       "each \"\\\" for an escape and looks for \"A:BINMIEL.EXE\"; on this host that path is "
       "/home/me/.config/zukira/BIN/MIEL.EXE"},
      {{.problem = Problem::kDosPath, .line = 1, .head = "VZ", .byte = 'B', .word = "B:VZ"},
       "the entry \"VZ\" has the command \"B:VZ\", a DOS path, which names no file for the "
       "shell; drive B: does not exist (ZUKIRA_DRIVE_B maps it to a host directory)"},
      {{.problem = Problem::kRunsTheName, .line = 1, .head = "RUN", .word = "sh -c"},
       "the entry \"RUN\" has the command \"sh -c\", which hands the name to the interpreter "
       "as code: the name would be run, not opened"},
      {{.problem = Problem::kRunsTheName, .line = 1, .head = "SH", .count = 1, .word = "."},
       "the entry \"SH\" has the command \".\", which runs the file as shell code: it would be "
       "run, not opened"},
      {{.problem = Problem::kFullWidthComma, .line = 1, .head = Cp(u8"ＭＥＭＯ"),
        .word = Cp(u8"，"), .example = Cp(u8"ＭＥＭＯ,cat")},
       Utf8(u8"this line has no \",\" but the full-width comma \"，\": the program passes it "
            u8"over, and the entry \"ＭＥＭＯ\" is never read (write it as ＭＥＭＯ,cat)")},
      {{.problem = Problem::kFullWidthBlankLastHead, .line = 1, .head = Cp(u8"MEMO　"),
        .count = 1},
       Utf8(u8"the head \"MEMO　\" ends in a full-width blank: a name is followed by a "
            u8"half-width blank, so it fits only names that hold the full-width blank "
            u8"themselves (drop it)")},
      {{.problem = Problem::kFullWidthBlankLastHead, .line = 1, .head = Cp(u8"MEMO　　"),
        .count = 2},
       Utf8(u8"the head \"MEMO　　\" ends in 2 full-width blanks: a name is followed by a "
            u8"half-width blank, so it fits only names that hold the full-width blanks "
            u8"themselves (drop them)")},
      {{.problem = Problem::kCommandNotFound, .line = 1, .head = "TXT", .word = "./view"},
       "the command \"./view\" of \"TXT\" is not an executable file: the entry fails when it "
       "is chosen"},
      {{.problem = Problem::kCommandNotFound, .line = 1, .head = "TXT", .word = "view"},
       "the command \"view\" of \"TXT\" is found nowhere along PATH: the entry fails when it "
       "is chosen"},
      // Windows: a path with backslashes; a 0x5C second byte (表) is none.
      {{.problem = Problem::kCommandNotFound, .line = 1, .head = "TXT",
        .word = Cp(u8"C:\\表示\\view.exe")},
       Utf8(u8"the command \"C:\\表示\\view.exe\" of \"TXT\" is not an executable file: the "
            u8"entry fails when it is chosen")},
      {{.problem = Problem::kCommandNotFound, .line = 1, .head = "TXT", .word = Cp(u8"表示")},
       Utf8(u8"the command \"表示\" of \"TXT\" is found nowhere along PATH: the entry fails "
            u8"when it is chosen")},
      {{.problem = Problem::kTooManyFindings, .line = 400},
       "more than 100 findings: the rest of the file was not checked"},
      // Heads and words as the screen shows them: CP932 in the host's
      // charset, controls as pictures.
      {{.problem = Problem::kDuplicateHead, .line = 3, .head = Cp(u8"メモ"), .other_line = 1},
       Utf8(u8"the head \"メモ\" is already on line 1: this entry is never chosen")},
      {{.problem = Problem::kEmptyCommand, .line = 1, .head = "A\x1b[2J"},
       Utf8(u8"the entry \"A␛[2J\" has no command: when it is chosen, nothing runs (put the "
            u8"command after the comma)")},
  };
  // For kCommandNotFound the cases tell a path from a plain word by its separator, and a 0x5C
  // inside a character is none: C:\表示\view.exe is "not an executable file", while 表示 alone, with
  // the same byte in 表, is "found nowhere along PATH".
  for (const FindingCase& c : cases) {
    // Several cases share a problem, so the number in the message narrows a failure down and the
    // two texts tell the rest.
    EXPECT_EQ(DescribeFinding(c.finding, HostCharset::Utf8()), c.want)
        << "problem " << static_cast<int>(c.finding.problem);
  }
}

TEST(CheckReportTest, ReportHasOneLinePerFindingAndItsStatus) {
  const HostCharset utf8 = HostCharset::Utf8();
  // gtest allows one capture of a stream at a time, and GetCapturedStdout ends it, so each call to
  // the report gets a capture of its own.
  testing::internal::CaptureStdout();
  // An empty list still prints one line, and the status is 0; with findings it is 1.
  EXPECT_EQ(ReportFindings("ZUKIRA.CFG", {}, utf8, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZUKIRA.CFG: no findings\n");

  // The first finding has no line, so its text follows "a.cfg: " directly; the second gets
  // "a.cfg:3: ". A line of 0 is how a finding says that it concerns the whole file.
  const std::vector<Finding> findings = {
      {.problem = Problem::kWholeFileOneLine},
      {.problem = Problem::kDuplicateHead, .line = 3, .head = "ME", .other_line = 1},
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReportFindings("a.cfg", findings, utf8, false), 1);
  // The first text is taken from DescribeFinding, whose wording the test above fixes; what counts
  // here is the prefix, the order and the line ends.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "a.cfg: " + DescribeFinding(findings[0], utf8) + "\n" +
                "a.cfg:3: the head \"ME\" is already on line 1: this entry is never chosen\n");
}

// With a variable, "/srv/cfg" gives the cfg_dir "/srv/cfg/"; without one the place is drive A:, as
// "A:\". The file holds no path, just the error, which marks it as not opened.
CfgLocation NotOpened(DosError error, std::optional<std::string> variable,
                      std::optional<std::string> host_dir) {
  CfgLocation where;
  where.from_variable = variable.has_value();
  where.variable = variable.value_or("");
  where.cfg_dir = variable ? *variable + "/" : "A:\\";
  where.file = {std::nullopt, error};
  where.host_dir = std::move(host_dir);
  return where;
}

// Takes the place by value and returns it changed, so that it can wrap NotOpened inside the table.
CfgLocation Unmapped(CfgLocation where, char letter) {
  where.unmapped_drive = letter;
  return where;
}

struct WhyCase {
  CfgLocation where;
  std::string want;
};

TEST(CheckReportTest, WhyTheConfigurationIsNotOpened) {
  const std::string drive_a = "/home/me/.config/zukira";
  // A directory is followed by where it comes from: the drive when ZUKIRA is not set, otherwise
  // the variable.
  const std::string at_a = drive_a + " (drive A:)";
  const std::string named = "/srv/cfg (the directory that ZUKIRA names)";
  const WhyCase cases[] = {
      {NotOpened(DosError::kFileNotFound, std::nullopt, drive_a),
       "no ZUKIRA.CFG in " + at_a + "; `zukira --init` puts the example there"},
      {NotOpened(DosError::kFileNotFound, "/srv/cfg", "/srv/cfg"),
       "no ZUKIRA.CFG in " + named},
      // The directory as set, when the host cannot tell it; A:\ for drive
      // A: unmapped.
      {NotOpened(DosError::kPathNotFound, "/srv/cfg", std::nullopt),
       "cannot read ZUKIRA.CFG in " + named + ": a directory of the path does not exist"},
      {Unmapped(NotOpened(DosError::kInvalidDrive, std::nullopt, std::nullopt), 'A'),
       "cannot read ZUKIRA.CFG in A:\\ (drive A:): drive A: does not exist (ZUKIRA_DRIVE_A maps "
       "it to a host directory)"},
      // B:\\, where a PC-98 booted from its hard disk had its floppy.
      {Unmapped(NotOpened(DosError::kPathNotFound, "B:\\", std::nullopt), 'B'),
       "cannot read ZUKIRA.CFG in B:\\ (the directory that ZUKIRA names): drive B: does not "
       "exist (ZUKIRA_DRIVE_B maps it to a host directory)"},
      {Unmapped(NotOpened(DosError::kInvalidDrive, "B:CFG", std::nullopt), 'B'),
       "cannot read ZUKIRA.CFG in B:CFG (the directory that ZUKIRA names): drive B: does not "
       "exist (ZUKIRA_DRIVE_B maps it to a host directory)"},
      {NotOpened(DosError::kNotReady, std::nullopt, drive_a),
       "cannot read ZUKIRA.CFG in " + at_a + ": the directory of the drive does not exist"},
      {NotOpened(DosError::kUnknownMedium, std::nullopt, drive_a),
       "cannot read ZUKIRA.CFG in " + at_a + ": the directory of the drive is not a directory"},
      {NotOpened(DosError::kAccessDenied, "/srv/cfg", "/srv/cfg"),
       "cannot read ZUKIRA.CFG in " + named + ": it is a directory, or access is denied"},
      {NotOpened(DosError::kBadFileName, "/srv/cfg", std::nullopt),
       "cannot read ZUKIRA.CFG in " + named + ": the path is not a valid file name"},
      {NotOpened(DosError::kDevice, "/srv/cfg", "/srv/cfg"),
       "cannot read ZUKIRA.CFG in " + named + ": it is a device, not a file"},
      {NotOpened(DosError::kSharingViolation, "/srv/cfg", "/srv/cfg"),
       "cannot read ZUKIRA.CFG in " + named + ": another process holds a lock on it"},
      {NotOpened(DosError::kIoError, "/srv/cfg", "/srv/cfg"),
       "cannot read ZUKIRA.CFG in " + named + ": input/output error"},
      // A directory name with a control in it is shown, not sent.
      {NotOpened(DosError::kFileNotFound, "/srv/\x1b[2J", "/srv/\x1b[2J"),
       Utf8(u8"no ZUKIRA.CFG in /srv/␛[2J (the directory that ZUKIRA names)")},
  };
  for (const WhyCase& c : cases) {
    // No case here has a value that ends in a 0x5C second byte; WhyNotOpened answers that with
    // another text, tested further down.
    EXPECT_EQ(WhyNotOpened(c.where, HostCharset::Utf8()), c.want) << c.want;
  }
}

// ZUKIRA's value ends in ソ, whose second byte is 0x5C.
CfgLocation EndsInSo(bool there) {
  // variable is the value as the user set it, in UTF-8 with blanks around it; cfg_dir is the same
  // directory in CP932 and upper case, without them. Its last byte passes for a separator, so none
  // is added and dos_path runs the two names together: /SRV/ソZUKIRA.CFG.
  CfgLocation where;
  where.from_variable = true;
  where.variable = Utf8(u8" /srv/ソ ");
  where.cfg_dir = Cp(u8"/SRV/ソ");
  where.dos_path = where.cfg_dir + "ZUKIRA.CFG";
  // What tells the two cases apart is whether file holds a path. The kIoError beside a path is no
  // failure: Found, further down, has it too and gives its path without a message.
  if (there) {
    where.file = {Utf8(u8"/srv/ソZUKIRA.CFG"), DosError::kIoError};
  } else {
    where.file = {std::nullopt, DosError::kFileNotFound};
  }
  return where;
}

TEST(CheckReportTest, ValueEndingInTrailByte5C) {
  const HostCharset utf8 = HostCharset::Utf8();
  // The path is wanted in the host's spelling, not as the upper-case dos_path, although file holds
  // no path here. The lower-case spelling stands in variable alone, so its blanks must be left
  // out.
  const std::string gone = Utf8(
      u8"ZUKIRA's value ends in \"ソ\", whose second byte is \"\\\": the program takes that "
      u8"byte for the separator and looks for /srv/ソZUKIRA.CFG, which it cannot open (end "
      u8"the value in \"\\\" or \"/\")");
  EXPECT_EQ(TrailByteNote(EndsInSo(false), utf8), gone);
  // The trail byte is the cause of the failure, so its text takes the place of "no ZUKIRA.CFG in",
  // word for word the same as the note.
  EXPECT_EQ(WhyNotOpened(EndsInSo(false), utf8), gone);
  // With the file there the text is a remark and not a reason: it starts with "note:" and says
  // "reads" instead of "looks for".
  EXPECT_EQ(TrailByteNote(EndsInSo(true), utf8),
            Utf8(u8"note: ZUKIRA's value ends in \"ソ\", whose second byte is \"\\\": the "
                 u8"program takes that byte for the separator and reads /srv/ソZUKIRA.CFG "
                 u8"(end the value in \"\\\" or \"/\")"));

  // No note for a value that ends otherwise, or for drive A:.
  CfgLocation plain = EndsInSo(true);
  // ソ is 83 5C, and the backslash adds a 5C of its own, so the directory now ends in a true
  // separator. variable stays as it was: the answer hangs on cfg_dir.
  plain.cfg_dir = Cp(u8"/SRV/ソ\\");
  EXPECT_EQ(TrailByteNote(plain, utf8), std::nullopt);
  CfgLocation drive_a = EndsInSo(true);
  // cfg_dir still ends in the trail byte, but without the variable there is no value for the note
  // to speak of.
  drive_a.from_variable = false;
  EXPECT_EQ(TrailByteNote(drive_a, utf8), std::nullopt);
}

// This and Missing take the place of the lookup that FileToCheck is given. They must accept a
// charset but have no use for it, so the parameter has no name.
CfgLocation Found(const HostCharset&) {
  CfgLocation where;
  where.cfg_dir = "A:\\";
  where.file = {"/home/me/.config/zukira/ZUKIRA.CFG", DosError::kIoError};
  return where;
}
// The directory comes from the variable, so the message expected below names ZUKIRA and has no
// hint at --init.
CfgLocation Missing(const HostCharset&) {
  return NotOpened(DosError::kFileNotFound, "/srv/cfg", "/srv/cfg");
}

TEST(CheckReportTest, FileToCheck) {
  const HostCharset utf8 = HostCharset::Utf8();
  // One capture spans the two calls that must stay silent. The first is given Missing on purpose:
  // if naming a file did not keep the lookup from being asked, its message would show up here.
  testing::internal::CaptureStderr();
  // The file named, without a look at the configuration.
  EXPECT_EQ(FileToCheck("x.cfg", Missing, utf8), "x.cfg");
  EXPECT_EQ(FileToCheck(std::nullopt, Found, utf8), "/home/me/.config/zukira/ZUKIRA.CFG");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  // No path tells the caller that there is nothing to check; the reason has gone to stderr by
  // then, after the program's name.
  EXPECT_EQ(FileToCheck(std::nullopt, Missing, utf8), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zukira: no ZUKIRA.CFG in /srv/cfg (the directory that ZUKIRA names)\n");

  // A file read through a value that ends in a trail byte 0x5C: read, with
  // the note.
  testing::internal::CaptureStderr();
  // The note does not stop the check: the path, with the two names run together, is still
  // returned.
  EXPECT_EQ(FileToCheck(std::nullopt, [](const HostCharset&) { return EndsInSo(true); }, utf8),
            Utf8(u8"/srv/ソZUKIRA.CFG"));
  // rfind with a start of 0 can match at the very beginning only, so this asks whether stderr
  // starts with the note. The test of the trail byte fixes the full wording.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("zukira: note: ZUKIRA's value", 0), 0U);
}

}  // namespace
}  // namespace zukira::wrapper
