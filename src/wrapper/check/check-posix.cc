/*
 * Runs the check on a Unix host and turns its outcome into messages and an exit status. RunCheck
 * settles which file to read, then builds two host hooks, one that looks for command words along
 * the search path and one that places DOS paths on this host, and hands both to CheckFile. A
 * reading that ends as read or refused goes on to ReportFindings; the other ends print one
 * complaint and return at once.
 */
#include "wrapper/check/check.h"
#include "wrapper/check/check-posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errors/basic_error.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_location-posix.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/system/cfg_read.h"
#include "wrapper/check/check_report.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/system/signals-posix.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {
namespace {

using platform::DosError;
using platform::DosResult;
using platform::HostCharset;

bool IsExecutableFile(const std::string& path) {
  // A directory can pass the X_OK test too, so the regular-file test must hold as well; stat
  // follows symbolic links, so a link to a program counts.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// PATH as the shell takes it: unset, the system's default search path.
std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  // This call only asks for the size, which counts the closing NUL: for "/bin:/usr/bin" it is 14,
  // and the resize below keeps 13.
  std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return {};
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

// Where a DOS path of a command is on this host: the file when it is there,
// else where it would be made; nothing but the drive when that maps nowhere.
DosPlace PlaceOf(HostPaths& paths, std::string_view dos_path) {
  char drive = dos_path.size() >= 2 && dos_path[1] == ':' ? dos_path[0] : 'C';
  // The roots are indexed from 'A', so "d:\X" must become D, index 3; a path without a drive
  // counts as C, which skips the test for a root.
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  if (drive != 'C' && !paths.drives.roots[static_cast<std::size_t>(drive - 'A')]) {
    return {.unmapped_drive = drive};
  }
  DosResult<std::string> found = paths.resolver.ResolveExisting(dos_path);
  if (!found.ok()) found = paths.resolver.ResolveForWrite(dos_path);
  if (!found.ok()) return {};
  return {.host_path = *found.value};
}

}  // namespace

CommandSearch ShellCommandSearch(const HostCharset& charset) {
  return {.path = SearchPath(),
          .executable = IsExecutableFile,
          .to_host = [charset](std::string_view word) { return charset.FromCp932(word); }};
}

int RunCheck(const std::optional<std::string>& file, bool quiet) {
  HostCharset charset = HostCharset::FromLocale();
  std::optional<std::string> checked = FileToCheck(file, LocateCfg, charset);
  if (!checked) return 2;
  const std::string& host_path = *checked;
  std::string shown = VisibleHostText(host_path, charset);

  CommandSearch commands = ShellCommandSearch(charset);
  HostPaths paths(charset);
  // The hooks hold a pointer to commands and a reference to paths, so both locals must live until
  // CheckFile has returned.
  const CheckHost host{.commands = &commands,
                       .unix_shell = true,
                       .dos_place = [&paths](std::string_view dos_path) {
                         return PlaceOf(paths, dos_path);
                       }};
  CheckedFile result =
      CheckFile(host_path, signals::Interrupted, host, file.has_value(), charset);
  const CfgReadEnd& end = result.end;
  switch (end.how) {
    case CfgRead::kRead:
    case CfgRead::kRefused:
      break;
    case CfgRead::kInterrupted: {
      int number = signals::Received();
      Complain(Format(_("the check of %s was interrupted by signal %d (%s)"), shown.c_str(),
                      number, strsignal(number)));
      // The shell's convention for a death by signal: SIGINT, number 2, gives 130.
      return 128 + number;
    }
    case CfgRead::kNotRegular:
      if (end.error != 0) {
        Complain(Format(_("cannot read %s: %s"), shown.c_str(), std::strerror(end.error)));
      } else {
        Complain(Format(_("cannot read %s: it is not a regular file"), shown.c_str()));
      }
      return 2;
    case CfgRead::kWouldBlock:
      Complain(Format(_("%s has no data to give (a device or a kernel file?)"),
                      shown.c_str()));
      return 2;
    default:
      Complain(Format(_("cannot read %s: %s"), shown.c_str(),
                      std::strerror(end.error != 0 ? end.error : EIO)));
      return 2;
  }
  return ReportFindings(shown, result.findings, charset, quiet, result.about_file);
}

}  // namespace zukira::wrapper
