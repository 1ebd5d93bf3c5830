// zukira --check on Windows: the file read as the run reads it, a block at a
// time, the same findings as on a Unix host but the search along PATH.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/cfg_read.h"
#include "wrapper/check_report.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/process-win32.h"
#include "wrapper/signals-win32.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {

int RunCheckOnWindows(const std::optional<std::string>& file,
                      const platform::HostCharset& charset) {
  std::optional<std::string> checked = FileToCheck(file, LocateCfg, charset);
  if (!checked) return 2;
  const std::string& host_path = *checked;
  std::string shown = VisibleHostText(host_path, charset);
  std::vector<Finding> findings;
  // A pipe is read only when named, to the end its writer gives it, and a
  // break ends the wait.
  CfgReadEnd end = ReadConfiguration(
      host_path, signals::Interrupted,
      [&](LineReader::Source source) { findings = FindProblems(std::move(source)); },
      file.has_value());
  switch (end.how) {
    case CfgRead::kRead:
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
  return ReportFindings(shown, findings, charset);
}

}  // namespace zukira::wrapper
