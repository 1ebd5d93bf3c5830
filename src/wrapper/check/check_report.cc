/*
 * Puts the results of the check into translated sentences and prints them. FileToCheck comes
 * first: it takes the named file or the located one, and explains through WhyNotOpened or
 * TrailByteNote what is odd about the location. After the reading, ReportFindings prints the
 * remarks on the whole file, then one line per finding, each worded by DescribeFinding, and
 * returns the exit status. Text from the configuration is CP932 and goes through VisibleCp932,
 * while host paths go through VisibleHostText; the two must not be swapped, as each expects its
 * own encoding.
 */
#include "wrapper/check/check_report.h"

#include <cstdio>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "config/texts.h"
#include "runtime/head_table.h"
#include "wrapper/check/command_slips.h"
#include "wrapper/check/dos_commands.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/launch/launch_script.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::HostCharset;

// Takes CP932 bytes as they stand in the configuration, not text already converted for the host.
// The quotes are added after the conversion, so they show where a head with blanks at its end
// stops.
std::string Quoted(const std::string& cp932, const HostCharset& charset) {
  std::string quoted = "\"";
  quoted += VisibleCp932(cp932, charset);
  quoted += '"';
  return quoted;
}

// Chooses between two wordings, since a word with a slash names a file directly and is not
// searched for along PATH. A word that cannot be converted to UTF-8 counts as empty in that test
// and gets the PATH wording.
std::string UnknownCommand(const Finding& f, const HostCharset& charset) {
  std::string word = Quoted(f.word, charset);
  std::string head = Quoted(f.head, charset);
  // A path: a slash, or on Windows a backslash (looked for in UTF-8, where no
  // second byte of a character is a backslash).
  if (platform::Cp932ToUtf8(f.word).value_or("").find_first_of("/\\") != std::string::npos) {
    return Format(_("the command %s of %s is not an executable file: the entry fails "
                    "when it is chosen"),
                  word.c_str(), head.c_str());
  }
  return Format(_("the command %s of %s is found nowhere along PATH: the entry fails "
                  "when it is chosen"),
                word.c_str(), head.c_str());
}

// An MS-DOS command that this host does not have, and what does its job.
std::string DosCommandFinding(const Finding& f, const HostCharset& charset) {
  std::string word = Quoted(f.word, charset);
  std::string head = Quoted(f.head, charset);
  const DosCommand* dos = FindDosCommand(f.word);
  // A word that the table does not hold and one that it lists without a host command get the same
  // sentence, so dos can be used without a null test from here on.
  if (dos == nullptr || dos->host.empty()) {
    return Format(_("the entry %s has the command %s, an MS-DOS command that this host does "
                    "not have, nor one that does its job"),
                  head.c_str(), word.c_str());
  }
  std::string example = VisibleCp932(f.example, charset);
  // An empty also means that the table offers one host command only; otherwise both are named, and
  // the example in brackets comes from the finding, not from the table.
  std::string text =
      dos->also.empty()
          ? Format(_("the entry %s has the command %s, an MS-DOS command that this host does "
                     "not have: write %s instead (%s)"),
                   head.c_str(), word.c_str(), std::string(dos->host).c_str(), example.c_str())
          : Format(_("the entry %s has the command %s, an MS-DOS command that this host does "
                     "not have: write %s or %s instead (%s)"),
                   head.c_str(), word.c_str(), std::string(dos->host).c_str(),
                   std::string(dos->also).c_str(), example.c_str());
  // Here count is the number of DOS switches dropped from the example. With 1 the singular clause
  // is added, with 2 the plural one, and with 0 the sentence ends after the example.
  if (f.count > 0) {
    text += Format(ngettext("; its DOS switch %s is left out, as %s would take it for a file "
                            "name",
                            "; its DOS switches %s are left out, as %s would take them for "
                            "file names",
                            f.count),
                   VisibleCp932(f.switches, charset).c_str(), std::string(dos->host).c_str());
  }
  return text;
}

// A DOS path as the command, and where it is on this host.
std::string DosPathFinding(const Finding& f, const HostCharset& charset) {
  std::string word = Quoted(f.word, charset);
  std::string head = Quoted(f.head, charset);
  // A backslash decides the wording: the shell drops it as an escape, so the user is shown the
  // word that the shell really looks for. Without a backslash, as in "C:FOO", there is no such
  // second reading to show.
  std::string text =
      f.word.find('\\') != std::string::npos
          ? Format(_("the entry %s has the command %s, a DOS path: the shell takes each \"\\\" "
                     "for an escape and looks for %s"),
                   head.c_str(), word.c_str(), Quoted(ShellReading(f.word), charset).c_str())
          : Format(_("the entry %s has the command %s, a DOS path, which names no file for the "
                     "shell"),
                   head.c_str(), word.c_str());
  // A known host path wins over the remark on the drive. When place is empty, byte holds the
  // letter of a drive that maps nowhere, or 0 when neither is known, and then nothing is added.
  if (!f.place.empty()) {
    text += Format(_("; on this host that path is %s"), VisibleHostText(f.place, charset).c_str());
  } else if (f.byte != 0) {
    const char letter = static_cast<char>(f.byte);
    text += Format(_("; drive %c: does not exist (ZUKIRA_DRIVE_%c maps it to a host directory)"),
                   letter, letter);
  }
  return text;
}

// The path that the program opens when ZUKIRA's value ends in a trail byte
// 0x5C: the value as set, blanks around it trimmed, with ZUKIRA.CFG glued on.
std::string GluedPath(const CfgLocation& where) {
  // An opened file already carries the path that was used, so the path is rebuilt from the
  // variable only after a failure.
  if (where.file.ok()) return *where.file.value;
  std::string value = where.variable;
  std::size_t first = value.find_first_not_of(' ');
  value = first == std::string::npos ? "" : value.substr(first);
  // For a value of blanks alone, find_last_not_of gives npos and adding 1 wraps to 0, so the empty
  // string stays empty. Only the blank 0x20 is trimmed, not a tab.
  value.erase(value.find_last_not_of(' ') + 1);
  // No separator is put in: the trail byte 0x5C at the end of the value already stands for one.
  return value + std::string(kConfigFileName);
}

// The last character of CfgDir, shown.
std::string LastCharacter(const CfgLocation& where, const HostCharset& charset) {
  // Two bytes make up the last character, so cfg_dir must end in a double-byte one. TrailByteNote
  // makes sure of that with EndsInTrailByte5C before it calls here; a shorter string would make
  // the subtraction wrap and substr throw.
  return Quoted(where.cfg_dir.substr(where.cfg_dir.size() - 2), charset);
}

}  // namespace

// The letter is printed twice, once as the drive and once as the end of the variable's name: for
// 'D' the text names drive D: and ZUKIRA_DRIVE_D.
std::string DriveNotMapped(char letter) {
  return Format(_("drive %c: does not exist (ZUKIRA_DRIVE_%c maps it to a host directory)"),
                letter, letter);
}

// Words one finding without its line number, which ReportFindings puts in front. The fields of a
// Finding change their meaning with the problem: count can be a number of lines, blanks, bytes or
// switches, or even pick a wording, so a new case must agree with the code that fills them in. The
// strings made by Quoted inside a Format call live until that call's full expression ends, which
// is long enough for their c_str().
std::string DescribeFinding(const Finding& f, const HostCharset& charset) {
  std::string head = Quoted(f.head, charset);
  switch (f.problem) {
    case Problem::kWholeFileOneLine:
      return _("the lines end in LF alone, without CR: the program reads the "
               "whole file as one line (save it with CR LF line ends)");
    case Problem::kLfLineEnds:
      return _("this line ends in LF alone, without CR: the program reads it "
               "and the lines after it, up to the next CR, as one line");
    case Problem::kUtf8Text:
      // other_line serves as a flag here and is not printed: above 0 it adds the remark that heads
      // written in UTF-8 fit no name.
      if (f.other_line > 0) {
        // count is the number of further lines with UTF-8 text. Zero has a sentence of its own, as
        // "here and on 0 more lines" would read badly; with 3 the text says "here and on 3 more
        // lines".
        if (f.count == 0) {
          return _("the text is UTF-8, not CP932: the program reads it as CP932, "
                   "shows it garbled, and no head written in UTF-8 fits a name "
                   "(convert the file: iconv -f UTF-8 -t CP932)");
        }
        // count is passed twice: ngettext needs it to choose the plural form of the user's
        // language, and Format needs it to fill in %zu.
        return Format(ngettext("the text is UTF-8, not CP932, here and on %zu more "
                               "line: the program reads it as CP932, shows it "
                               "garbled, and no head written in UTF-8 fits a name "
                               "(convert the file: iconv -f UTF-8 -t CP932)",
                               "the text is UTF-8, not CP932, here and on %zu more "
                               "lines: the program reads it as CP932, shows it "
                               "garbled, and no head written in UTF-8 fits a name "
                               "(convert the file: iconv -f UTF-8 -t CP932)",
                               f.count),
                      f.count);
      }
      if (f.count == 0) {
        return _("the text is UTF-8, not CP932: the program reads it as CP932 "
                 "and shows it garbled (convert the file: iconv -f UTF-8 -t "
                 "CP932)");
      }
      return Format(ngettext("the text is UTF-8, not CP932, here and on %zu "
                             "more line: the program reads it as CP932 and "
                             "shows it garbled (convert the file: iconv -f "
                             "UTF-8 -t CP932)",
                             "the text is UTF-8, not CP932, here and on %zu "
                             "more lines: the program reads it as CP932 and "
                             "shows it garbled (convert the file: iconv -f "
                             "UTF-8 -t CP932)",
                             f.count),
                    f.count);
    case Problem::kNotCp932:
      // count is the position of the bad byte and byte its value: position 5 with value 0x81
      // prints "byte 5 (0x81)".
      return Format(_("byte %zu (0x%02X) is not CP932 text"), f.count,
                    static_cast<unsigned>(f.byte));
    case Problem::kLowerCaseHead:
      return Format(_("the head %s has lower-case letters: it never matches, "
                      "as names are compared in upper case"),
                    head.c_str());
    case Problem::kBlankFirstHead:
      return Format(_("the head %s begins with a blank: it never matches, as "
                      "names are compared without blanks at their start"),
                    head.c_str());
    case Problem::kAfterCatchAll:
      return Format(_("the entry %s is never reached: !OTHER! on line %d "
                      "takes every name first"),
                    head.c_str(), f.other_line);
    case Problem::kAfterEmptyHead:
      return Format(_("the entry %s is never reached: the empty head on line "
                      "%d ends the search"),
                    head.c_str(), f.other_line);
    case Problem::kBeyondCapacity:
      // The cast matches the %d of the text; a wider integer passed through the variable arguments
      // would be read wrongly.
      return Format(_("the entry %s is never read: the program reads the "
                      "first %d entries only"),
                    head.c_str(), static_cast<int>(kMaxEntries));
    case Problem::kShadowedHead:
      // Both heads are shown because the order matters: with "AB" above "ABC", a name that begins
      // with "ABC" is already taken by "AB".
      return Format(_("the head %s never wins: the head %s on line %d begins "
                      "it and is tried first (put the longer head above)"),
                    head.c_str(), Quoted(f.other_head, charset).c_str(),
                    f.other_line);
    case Problem::kDuplicateHead:
      return Format(_("the head %s is already on line %d: this entry is "
                      "never chosen"),
                    head.c_str(), f.other_line);
    case Problem::kCommandTooLong:
      // count is the length of the command in bytes, shown beside the limit from MaxLaunchLine, so
      // the two numbers must be in the same unit.
      return Format(_("the command of %s is %zu bytes long: with any name the "
                      "launch line passes %zu bytes, and the program stops "
                      "with error 5"),
                    head.c_str(), f.count, MaxLaunchLine());
    case Problem::kLineTooLong:
      return _("the line is longer than the program can read: it stops with "
               "error 14 here (the rest of the file was not checked)");
    case Problem::kNoEntry:
      return _("no line is an entry (HEAD,COMMAND): the program reports that "
               "the file gives no file head");
    case Problem::kEmptyCommand:
      return Format(_("the entry %s has no command: when it is chosen, nothing "
                      "runs (put the command after the comma)"),
                    head.c_str());
    case Problem::kBlankLastHead: {
      // count is the number of blanks at the end of the head, each one byte, and must not exceed
      // the head's length. For "READ " with count 1, bare is "READ", and the text says that the
      // head fits "READ" but not "READ.TXT".
      std::string bare = f.head.substr(0, f.head.size() - f.count);
      if (f.count == 1) {
        return Format(_("the head %s ends in a blank: a name is followed by one "
                        "blank, so it fits the name %s itself but no longer name "
                        "such as %s (drop the blank to fit every name that begins "
                        "so)"),
                      head.c_str(), Quoted(bare, charset).c_str(),
                      Quoted(bare + ".TXT", charset).c_str());
      }
      // With two or more blanks the advice differs: a name is followed by one blank only, so the
      // others would have to be part of the name. bare is not used here.
      return Format(_("the head %s ends in %zu blanks: a name is followed by one "
                      "blank only, so it fits no name that does not hold the "
                      "others itself (drop the blanks)"),
                    head.c_str(), f.count);
    }
    case Problem::kHiddenByEndMark:
      // count is the number of entries behind the mark, and both the choice of the plural and the
      // printed number depend on it.
      return Format(ngettext("this line holds a 0x1A byte, the DOS end-of-file "
                             "mark: the program stops reading there, and the %zu "
                             "entry after it is never read",
                             "this line holds a 0x1A byte, the DOS end-of-file "
                             "mark: the program stops reading there, and the %zu "
                             "entries after it are never read",
                             f.count),
                    f.count);
    case Problem::kFullTable:
      // Only the screen's remark is at odds here, as every entry of a table filled exactly still
      // counts. The remark is quoted from the program's own CP932 text, so the two cannot drift
      // apart.
      return Format(_("exactly %d entries fill the table: no entry is ignored, but the screen "
                      "says \"%s\""),
                    static_cast<int>(kMaxEntries),
                    VisibleCp932(texts::kCapacityReached, charset).c_str());
    case Problem::kCommandNotFound:
      return UnknownCommand(f, charset);
    case Problem::kDosCommand:
      return DosCommandFinding(f, charset);
    case Problem::kDosSwitch:
      // count only chooses between "switch" and "switches"; the switches themselves come ready in
      // one string. The word appears twice, quoted as the entry's command and bare as the name of
      // the host's command.
      return Format(ngettext("the entry %s has the command %s with the DOS switch %s, which "
                             "the host's %s takes for a file name: write it as %s",
                             "the entry %s has the command %s with the DOS switches %s, which "
                             "the host's %s takes for file names: write it as %s",
                             f.count),
                    head.c_str(), Quoted(f.word, charset).c_str(),
                    VisibleCp932(f.switches, charset).c_str(), VisibleCp932(f.word, charset).c_str(),
                    VisibleCp932(f.example, charset).c_str());
    case Problem::kDosArgument:
      return Format(_("the entry %s has the command %s with a quoted argument, as the MS-DOS "
                      "command takes one, but the host's %s does another job: write it as %s"),
                    head.c_str(), Quoted(f.word, charset).c_str(),
                    VisibleCp932(f.word, charset).c_str(), VisibleCp932(f.example, charset).c_str());
    case Problem::kTypeBuiltin:
      return Format(_("the entry %s has the command %s, the shell's built-in type, which tells "
                      "what kind of command a name is and never shows a file: write it as %s"),
                    head.c_str(), Quoted(f.word, charset).c_str(),
                    VisibleCp932(f.example, charset).c_str());
    case Problem::kDosPath:
      return DosPathFinding(f, charset);
    case Problem::kRunsTheName:
      // count tells two kinds apart here and is no quantity: 1 means that the command runs the
      // file as shell code, any other value that the name itself reaches an interpreter as code.
      if (f.count == 1) {
        return Format(_("the entry %s has the command %s, which runs the file as shell code: "
                        "it would be run, not opened"),
                      head.c_str(), Quoted(f.word, charset).c_str());
      }
      return Format(_("the entry %s has the command %s, which hands the name to the "
                      "interpreter as code: the name would be run, not opened"),
                    head.c_str(), Quoted(f.word, charset).c_str());
    case Problem::kFullWidthComma:
      return Format(_("this line has no \",\" but the full-width comma %s: the program passes "
                      "it over, and the entry %s is never read (write it as %s)"),
                    Quoted(f.word, charset).c_str(), head.c_str(),
                    VisibleCp932(f.example, charset).c_str());
    case Problem::kFullWidthBlankLastHead:
      // count is the number of full-width blanks, not of bytes, though each takes two bytes in
      // CP932. One blank gets a sentence without a number.
      if (f.count == 1) {
        return Format(_("the head %s ends in a full-width blank: a name is followed by a "
                        "half-width blank, so it fits only names that hold the full-width "
                        "blank themselves (drop it)"),
                      head.c_str());
      }
      return Format(_("the head %s ends in %zu full-width blanks: a name is followed by a "
                      "half-width blank, so it fits only names that hold the full-width "
                      "blanks themselves (drop them)"),
                    head.c_str(), f.count);
    case Problem::kTooManyFindings:
      return Format(_("more than %zu findings: the rest of the file was not "
                      "checked"),
                    kMaxFindings);
  }
  // The switch has no default, so a compiler that checks enum switches can point out a problem
  // without a case. A value outside the enumeration ends here with an empty text.
  return {};
}

// Gives a text only when the directory came from the variable and ends in a double-byte character
// whose second byte is 0x5C. It serves both outcomes: a mere note when the file was opened all the
// same, and the reason for the failure when it was not.
std::optional<std::string> TrailByteNote(const CfgLocation& where,
                                         const HostCharset& charset) {
  if (!where.from_variable || !EndsInTrailByte5C(where.cfg_dir)) return std::nullopt;
  std::string path = VisibleHostText(GluedPath(where), charset);
  std::string last = LastCharacter(where, charset);
  if (where.file.ok()) {
    return Format(_("note: ZUKIRA's value ends in %s, whose second byte is "
                    "\"\\\": the program takes that byte for the separator and "
                    "reads %s (end the value in \"\\\" or \"/\")"),
                  last.c_str(), path.c_str());
  }
  return Format(_("ZUKIRA's value ends in %s, whose second byte is \"\\\": the "
                  "program takes that byte for the separator and looks for %s, "
                  "which it cannot open (end the value in \"\\\" or \"/\")"),
                last.c_str(), path.c_str());
}

// Expects a location whose file failed to open, since it reads the error from it. FileToCheck
// calls it in that case only.
std::string WhyNotOpened(const CfgLocation& where, const HostCharset& charset) {
  // The trail byte comes first because it explains the failure better than the error does: a bare
  // "not found" would name the directory that the user meant, not the path that was tried.
  if (std::optional<std::string> note = TrailByteNote(where, charset)) return *note;
  // The host directory is preferred, as the user can look there; without one, the variable is
  // shown as it was set, or else the default directory.
  std::string dir = where.host_dir  ? *where.host_dir
                    : where.from_variable ? where.variable
                                          : std::string(kDefaultCfgDir);
  std::string place = where.from_variable
                          ? Format(_("%s (the directory that ZUKIRA names)"),
                                   VisibleHostText(dir, charset).c_str())
                          : Format(_("%s (drive A:)"),
                                   VisibleHostText(dir, charset).c_str());
  const char* reason = nullptr;
  switch (where.file.error) {
    case DosError::kFileNotFound:
      // The hint at `zukira --init` is given only for the default place; with the variable set,
      // the user is told just which directory lacks the file.
      if (where.from_variable) {
        return Format(_("no ZUKIRA.CFG in %s"), place.c_str());
      }
      return Format(_("no ZUKIRA.CFG in %s; `zukira --init` puts the example "
                      "there"),
                    place.c_str());
    case DosError::kPathNotFound:
    case DosError::kInvalidDrive:
      // A drive without a host directory gets the remedy as its reason. These two errors also
      // arise when no such drive is recorded, and then the general sentence about a directory has
      // to do.
      if (where.unmapped_drive != 0) {
        return Format(_("cannot read ZUKIRA.CFG in %s: %s"), place.c_str(),
                      DriveNotMapped(where.unmapped_drive).c_str());
      }
      reason = _("a directory of the path does not exist");
      break;
    case DosError::kNotReady:
      reason = _("the directory of the drive does not exist");
      break;
    case DosError::kUnknownMedium:
      reason = _("the directory of the drive is not a directory");
      break;
    case DosError::kAccessDenied:
      reason = _("it is a directory, or access is denied");
      break;
    case DosError::kBadFileName:
      reason = _("the path is not a valid file name");
      break;
    case DosError::kDevice:
      reason = _("it is a device, not a file");
      break;
    case DosError::kSharingViolation:
      reason = _("another process holds a lock on it");
      break;
    // The errors without a case of their own end here, so reason is set on each path that reaches
    // the final Format.
    default:
      reason = _("input/output error");
      break;
  }
  return Format(_("cannot read ZUKIRA.CFG in %s: %s"), place.c_str(), reason);
}


// An empty result means that the complaint has already been printed, so RunCheck just returns 2.
// The locator is passed in as a function and is called only when the user named no file.
std::optional<std::string> FileToCheck(const std::optional<std::string>& file,
                                       CfgLocation (*locate)(const HostCharset&),
                                       const HostCharset& charset) {
  // A named file is handed back untested; whether it can be read shows when CheckFile reads it.
  if (file) return file;
  CfgLocation where = locate(charset);
  if (!where.file.ok()) {
    Complain(WhyNotOpened(where, charset));
    return std::nullopt;
  }
  // The file was opened, so this is a warning only and the check goes on with the path that was
  // found.
  if (std::optional<std::string> note = TrailByteNote(where, charset)) Complain(*note);
  return where.file.value;
}

// Returns 0 only when there are neither findings nor remarks on the file, and 1 otherwise; the
// results go to standard output.
int ReportFindings(const std::string& shown, const std::vector<Finding>& findings,
                   const HostCharset& charset, bool quiet,
                   const std::vector<std::string>& about_file) {
  for (const std::string& line : about_file) std::printf("%s: %s\n", shown.c_str(), line.c_str());
  // Remarks on the file count as a result by themselves, so "no findings" must not follow them and
  // the status is 1.
  if (findings.empty() && !about_file.empty()) return 1;
  if (findings.empty()) {
    // quiet drops this line alone; findings and remarks are printed in either case.
    if (!quiet) std::printf("%s: %s\n", shown.c_str(), _("no findings"));
    return 0;
  }
  for (const Finding& f : findings) {
    // A line number of 0 marks a finding on the file as a whole, which gets no number: "X.CFG:
    // ..." rather than "X.CFG:12: ...".
    if (f.line > 0) {
      std::printf("%s:%d: %s\n", shown.c_str(), f.line, DescribeFinding(f, charset).c_str());
    } else {
      std::printf("%s: %s\n", shown.c_str(), DescribeFinding(f, charset).c_str());
    }
  }
  return 1;
}

}  // namespace zukira::wrapper
