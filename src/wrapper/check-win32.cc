// zukira --check on Windows: the file read whole, the same findings as on
// a Unix host, with each command's first word looked for as the wrapper
// looks for it when it runs the command: cmd.exe's built-ins, cmd.exe
// itself, and files along PATH with PATHEXT.
#include <windows.h>

#include <cstdio>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/check_report.h"
#include "wrapper/cmd_rules.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/process-win32.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {

int RunCheckOnWindows(const std::optional<std::string>& file,
                      const platform::HostCharset& charset, bool quiet) {
  std::optional<std::string> checked = FileToCheck(file, LocateCfg, charset);
  if (!checked) return 2;
  const std::string& host_path = *checked;
  std::string shown = VisibleHostText(host_path, charset);
  DWORD error = 0;
  std::optional<std::string> bytes = ReadWhole(host_path, error);
  if (!bytes) {
    Complain(Format(_("cannot read %s: %s"), shown.c_str(), ErrorText(error).c_str()));
    return 2;
  }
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
  std::vector<Finding> findings;
  try {
    findings = FindProblems(*bytes, CheckHost{.commands = &commands});
  } catch (...) {
    Complain(Format(_("cannot read %s: %s"), shown.c_str(), ErrorText(ERROR_READ_FAULT).c_str()));
    return 2;
  }
  return ReportFindings(shown, findings, charset, quiet);
}

}  // namespace zukira::wrapper
