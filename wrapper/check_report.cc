/*
 * Puts the results of the configuration check into words and into an exit status. FileToCheck
 * settles which path to read and, when the lookup fails, complains with the text of WhyNotOpened.
 * After the check, ReportFindings prints one line per finding and takes its text from
 * DescribeFinding. Heads are CP932 and pass through VisibleCp932, while paths are host text and
 * pass through VisibleHostText; the two must not be mixed up.
 */
#include "wrapper/check_report.h"

#include <cstdio>

#include "config/cfg_dir.h"
#include "runtime/head_table.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::HostCharset;

// The quotes show where the head starts and ends, which matters for the leading blank that
// kBlankFirstHead reports.
std::string Quoted(const std::string& cp932, const HostCharset& charset) {
  std::string quoted = "\"";
  quoted += VisibleCp932(cp932, charset);
  quoted += '"';
  return quoted;
}

}  // namespace

// The meaning of f.count depends on f.problem: further lines for kUtf8Text, a byte position for
// kNotCp932, a command length for kCommandTooLong. The finding's own line number is not part of
// the text, as ReportFindings prints it in front.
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
      if (f.count == 0) {
        return _("the text is UTF-8, not CP932: the program reads it as CP932 "
                 "and shows it garbled (convert the file: iconv -f UTF-8 -t "
                 "CP932)");
      }
      // The count is passed twice: ngettext picks the plural form by it and Format fills %zu with
      // it. In English, 1 gives "1 more line" and 3 gives "3 more lines"; a catalog may have other
      // forms.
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
      return Format(_("the entry %s is never read: the program reads the "
                      "first %d entries only"),
                    head.c_str(), static_cast<int>(kMaxEntries));
    case Problem::kShadowedHead:
      return Format(_("the head %s never wins: the head %s on line %d begins "
                      "it and is tried first (put the longer head above)"),
                    head.c_str(), Quoted(f.other_head, charset).c_str(),
                    f.other_line);
    case Problem::kDuplicateHead:
      return Format(_("the head %s is already on line %d: this entry is "
                      "never chosen"),
                    head.c_str(), f.other_line);
    case Problem::kCommandTooLong:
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
  }
  // The switch has no default, so a compiler can warn about a Problem that has no text. Such a
  // value would end here with an empty message.
  return {};
}

// Expects a location whose lookup failed, since where.file.error chooses the text.
std::string WhyNotOpened(const CfgLocation& where, const HostCharset& charset) {
  // Takes the most exact directory known: the host directory if there is one, else the variable's
  // text as it was set, else the default.
  std::string dir = where.host_dir  ? *where.host_dir
                    : where.from_variable ? where.variable
                                          : std::string(kDefaultCfgDir);
  std::string place = where.from_variable
                          ? Format(_("%s (the directory that ZUKIRA names)"),
                                   VisibleHostText(dir, charset).c_str())
                          : Format(_("%s (drive A:)"),
                                   VisibleHostText(dir, charset).c_str());
  const char* reason = nullptr;
  // The two kFileNotFound texts are whole messages and return at once. The other cases set only
  // the reason, which the last line puts into a common sentence.
  switch (where.file.error) {
    case DosError::kFileNotFound:
      if (where.from_variable) {
        return Format(_("no ZUKIRA.CFG in %s"), place.c_str());
      }
      return Format(_("no ZUKIRA.CFG in %s; `zukira --init` puts the example "
                      "there"),
                    place.c_str());
    case DosError::kPathNotFound:
      reason = _("a directory of the path does not exist");
      break;
    case DosError::kNotReady:
      reason = _("the directory of the drive does not exist");
      break;
    case DosError::kUnknownMedium:
      reason = _("the directory of the drive is not a directory");
      break;
    case DosError::kInvalidDrive:
      reason = _("the drive does not exist (ZUKIRA_DRIVE_<letter> maps one)");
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
    // Errors without a case of their own end here, so reason is not null when it reaches the %s
    // below.
    default:
      reason = _("input/output error");
      break;
  }
  return Format(_("cannot read ZUKIRA.CFG in %s: %s"), place.c_str(), reason);
}


// A file named by the user is returned without a lookup and without a test that it can be read. An
// empty result means that the complaint has already been made, so the caller only has to pick its
// status. As locate is a plain function pointer, each host can pass its own search.
std::optional<std::string> FileToCheck(const std::optional<std::string>& file,
                                       CfgLocation (*locate)(const HostCharset&),
                                       const HostCharset& charset) {
  if (file) return file;
  CfgLocation where = locate(charset);
  if (!where.file.ok()) {
    Complain(WhyNotOpened(where, charset));
    return std::nullopt;
  }
  return where.file.value;
}

// The text in shown is printed unchanged, so a caller with a raw path has to make it printable
// first.
int ReportFindings(const std::string& shown, const std::vector<Finding>& findings,
                   const HostCharset& charset) {
  if (findings.empty()) {
    std::printf("%s: %s\n", shown.c_str(), _("no findings"));
    return 0;
  }
  for (const Finding& f : findings) {
    // A finding without a positive line number concerns the file as a whole. It prints as "FILE:
    // text", the others as "FILE:12: text".
    if (f.line > 0) {
      std::printf("%s:%d: %s\n", shown.c_str(), f.line, DescribeFinding(f, charset).c_str());
    } else {
      std::printf("%s: %s\n", shown.c_str(), DescribeFinding(f, charset).c_str());
    }
  }
  return 1;
}

}  // namespace zukira::wrapper
