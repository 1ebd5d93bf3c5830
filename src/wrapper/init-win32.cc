// zukira --init on Windows: the example copied to the directory of drive
// A:, never over a file that is there. Its pieces serve zukira --edit too.
#include <windows.h>

#include <cstdio>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/check_report.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/init.h"
#include "platform/host_rules-win32.h"
#include "wrapper/process-win32.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {

// Gives the bytes of the example, or nothing once the reason has been said, so a caller only has
// to stop.
std::optional<std::string> ExampleConfiguration(const std::string& wrapper_dir,
                                                const platform::HostCharset& charset) {
  // The example: installed in ..\share\zukira, or beside the build tree's
  // wrapper in examples\.
  const std::string installed = wrapper_dir + "\\..\\share\\zukira\\ZUKIRA.CFG";
  std::optional<std::string> bytes;
  DWORD error = 0;
  // The first place that holds a file decides, whether or not it can be read: the loop ends either
  // way, and the copy under examples is tried only when no installed file is there.
  for (const std::string& place : {installed, wrapper_dir + "\\examples\\ZUKIRA.CFG"}) {
    if (IsFile(place)) {
      bytes = ReadWhole(place, error);
      break;
    }
  }
  // An empty example counts as none, so a configuration without content is never put in place.
  if (!bytes || bytes->empty()) {
    Complain(Format(_("the example configuration is not installed beside this command (%s)"),
                    VisibleHostText(installed, charset).c_str()));
    return std::nullopt;
  }
  return bytes;
}

// Makes the missing directories, then creates the file, writes it and removes it again if the
// write fails. Each failure is said here, so callers only pass on the false. The path is expected
// to lie in dir; this is not checked.
bool PutNewFile(const std::string& dir, const std::string& path, std::string_view bytes,
                const platform::HostCharset& charset) {
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };
  // mkdir -p.
  for (std::size_t at = 0; at <= dir.size(); ++at) {
    // Going on to at == dir.size() takes in the last directory too: C:\Users\x is tried as C:,
    // C:\Users and C:\Users\x.
    if (at != dir.size() && dir[at] != '\\' && dir[at] != '/') continue;
    std::string prefix = dir.substr(0, at);
    // A leading separator gives an empty prefix, and C: names a drive; neither can be created.
    if (prefix.empty() || prefix.back() == ':' || IsDirectory(prefix)) continue;
    // The directory may have appeared since the test above, so that error does not stop the loop.
    if (!CreateDirectoryW(platform::win::WideFromUtf8Shown(prefix).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      Complain(Format(_("cannot create the directory %s: %s"), shown(dir).c_str(),
                      ErrorText(GetLastError()).c_str()));
      return false;
    }
  }
  // CREATE_NEW tests for the file and creates it in one step, so one that appears after a caller's
  // own test is still not overwritten.
  HANDLE file = CreateFileW(platform::win::WideFromUtf8Shown(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS) {
      Complain(Format(_("%s exists already; it is left as it is"), shown(path).c_str()));
    } else {
      Complain(Format(_("cannot write %s: %s"), shown(path).c_str(), ErrorText(error).c_str()));
    }
    return false;
  }
  bool written = WriteAll(file, bytes);
  // Taken before CloseHandle and DeleteFileW, which can change the last error.
  DWORD error = written ? 0 : GetLastError();
  CloseHandle(file);
  if (!written) {
    // A partial file left here would make the next run stop at "exists already". The handle is
    // closed first because it was opened without sharing, which would block the deletion.
    DeleteFileW(platform::win::WideFromUtf8Shown(path).c_str());
    Complain(Format(_("cannot write %s: %s"), shown(path).c_str(), ErrorText(error).c_str()));
    return false;
  }
  return true;
}

int RunInitOnWindows(const std::string& wrapper_dir, const platform::HostCharset& charset,
                     bool quiet) {
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };
  std::optional<std::string> bytes = ExampleConfiguration(wrapper_dir, charset);
  if (!bytes) return 1;
  std::optional<std::string> dir = DriveA();
  if (!dir) {
    Complain(_("drive A: has no directory: set ZUKIRA_DRIVE_A or APPDATA"));
    return 1;
  }
  const std::string target = *dir + "\\" + std::string(kConfigFileName);
  // Stops before any directory is made; PutNewFile still refuses a file that appears after this.
  if (Exists(target)) {
    Complain(Format(_("%s exists already; it is left as it is"), shown(target).c_str()));
    return 1;
  }
  if (!PutNewFile(*dir, target, *bytes, charset)) return 1;
  if (!quiet) {
    std::printf("zukira: %s\n",
                Format(_("put the example configuration in %s (drive A:)"), shown(target).c_str())
                    .c_str());
  }
  std::string variable = Setting(std::string(kConfigVariable).c_str()).value_or("");
  // An unset and an empty variable are the same here. The note is printed even with quiet, and the
  // status stays 0 because the file was written.
  if (!variable.empty() && CfgDirFor(charset.ToCp932(variable)) != kDefaultCfgDir) {
    Complain(Format(_("note: ZUKIRA is set (%s): the program reads the "
                      "ZUKIRA.CFG there, not this one"),
                    shown(variable).c_str()));
  }
  return 0;
}

}  // namespace zukira::wrapper
