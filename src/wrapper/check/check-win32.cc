// zukira --check on Windows: the file read as the run reads it, a block at a
// time, the same findings as on a Unix host, with each command's first word
// looked for as the wrapper looks for it when it runs the command: cmd.exe's
// built-ins, cmd.exe itself, and files along PATH with PATHEXT.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/check/check.h"
#include "wrapper/check/check_report.h"
#include "wrapper/launch/cmd_rules.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/system/process-win32.h"
#include "wrapper/system/signals-win32.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {

int RunCheck(const std::optional<std::string>& file, bool quiet) {
  const platform::HostCharset charset = platform::HostCharset::Utf8();
  std::optional<std::string> checked = FileToCheck(file, LocateCfg, charset);
  if (!checked) return 2;
  const std::string& host_path = *checked;
  std::string shown = VisibleHostText(host_path, charset);
  CommandSearch commands{
      .first_word = [](std::string_view command) -> std::optional<std::string> {
        std::string word = SplitCommand(command).first;
        if (word.empty()) return std::nullopt;
        return word;
      },
      .finds = [&charset](std::string_view word) {
        std::string host_word = charset.FromCp932(word);
        return IsCmdBuiltIn(host_word) || FindFirstWord(host_word).has_value();
      }};
  // A pipe is read only when named, to the end its writer gives it.
  CheckedFile result = CheckFile(host_path, signals::Interrupted,
                                 CheckHost{.commands = &commands}, file.has_value(), charset);
  const CfgReadEnd& end = result.end;
  switch (end.how) {
    case CfgRead::kRead:
    case CfgRead::kRefused:
      break;
    case CfgRead::kInterrupted:
      Complain(Format(_("the check of %s was interrupted by %s"), shown.c_str(),
                      signals::ReceivedName()));
      // As a console program that the event ends.
      return static_cast<int>(STATUS_CONTROL_C_EXIT);
    case CfgRead::kNotRegular:
      Complain(Format(_("cannot read %s: it is not a regular file"), shown.c_str()));
      return 2;
    default:
      Complain(Format(_("cannot read %s: %s"), shown.c_str(),
                      ErrorText(end.error != 0 ? static_cast<unsigned long>(end.error)
                                               : ERROR_READ_FAULT)
                          .c_str()));
      return 2;
  }
  return ReportFindings(shown, result.findings, charset, quiet, result.about_file);
}

}  // namespace zukira::wrapper
