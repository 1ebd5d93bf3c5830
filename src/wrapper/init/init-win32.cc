// zukira --init on Windows: the example copied to the directory of drive
// A:, never over a file that is there. Its pieces serve zukira --edit too.
#include <windows.h>

#include <cstdio>

#include "config/cfg_dir.h"
#include "config/cfg_file.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/check/check_report.h"
#include "wrapper/init/example_place.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/init/init.h"
#include "platform/host_rules-win32.h"
#include "wrapper/system/process-win32.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {

// The two places are tried in order, the installed one first. The value returned holds at least
// one byte, so callers need no check of their own for an empty example.
std::optional<std::string> ExampleConfiguration(const std::string& wrapper_dir,
                                                const platform::HostCharset& charset) {
  // The example: installed in ..\share\zukira, or beside the build tree's
  // wrapper in examples\.
  const std::string installed = wrapper_dir + "\\..\\share\\zukira\\ZUKIRA.CFG";
  std::optional<std::string> bytes;
  DWORD error = 0;
  for (const std::string& place : {installed, wrapper_dir + "\\examples\\ZUKIRA.CFG"}) {
    if (IsFile(place)) {
      // The first place that has the file decides. If the read fails there, the loop still ends,
      // and the copy in the build tree is not tried in its stead.
      bytes = ReadWhole(place, error);
      break;
    }
  }
  if (!bytes || bytes->empty()) {
    Complain(Format(_("the example configuration is not installed beside this command (%s)"),
                    VisibleHostText(installed, charset).c_str()));
    return std::nullopt;
  }
  return bytes;
}

bool PutNewFile(const std::string& dir, const std::string& path, std::string_view bytes,
                const platform::HostCharset& charset) {
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };
  // mkdir -p.
  for (std::size_t at = 0; at <= dir.size(); ++at) {
    // The loop stops at each separator and once more at the end, so that the last component is
    // made too: "C:\a\b" gives the prefixes "C:", "C:\a" and "C:\a\b", each parent before its
    // child.
    if (at != dir.size() && dir[at] != '\\' && dir[at] != '/') continue;
    std::string prefix = dir.substr(0, at);
    // A leading separator gives an empty prefix and a drive gives "C:"; neither is a directory
    // that could be made.
    if (prefix.empty() || prefix.back() == ':' || IsDirectory(prefix)) continue;
    // Another process may make the directory between the test above and this call, so "already
    // exists" counts as success.
    if (!CreateDirectoryW(platform::win::WideFromUtf8Shown(prefix).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      Complain(Format(_("cannot create the directory %s: %s"), shown(dir).c_str(),
                      ErrorText(GetLastError()).c_str()));
      return false;
    }
  }
  // CREATE_NEW makes the test for an existing file and the creation one step: a separate test
  // would leave a gap in which a file could appear and be overwritten. Share mode 0 keeps others
  // from opening the file while it is half written.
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
  // The error is taken before CloseHandle, which may set another one.
  DWORD error = written ? 0 : GetLastError();
  CloseHandle(file);
  if (!written) {
    // Half a file must not stay: the next run would find it, report that it exists and leave it.
    // The handle is closed first because it was opened without delete sharing.
    DeleteFileW(platform::win::WideFromUtf8Shown(path).c_str());
    Complain(Format(_("cannot write %s: %s"), shown(path).c_str(), ErrorText(error).c_str()));
    return false;
  }
  return true;
}

int RunInit(const std::string& wrapper_dir, bool quiet) {
  const platform::HostCharset charset = platform::HostCharset::Utf8();
  std::optional<std::string> bytes = ExampleConfiguration(wrapper_dir, charset);
  if (!bytes) return 1;
  // The lambda holds the bytes and the charset by reference, so it may be called only while
  // RunInit runs.
  auto put = [&](const std::string& dir) -> std::optional<std::string> {
    const std::string path = dir + "\\" + std::string(kConfigFileName);
    if (!PutNewFile(dir, path, *bytes, charset)) return std::nullopt;
    return path;
  };
  return InitExample(LocateCfg(charset), charset, quiet, put,
                     _("drive A: has no directory: set ZUKIRA_DRIVE_A or APPDATA"));
}

}  // namespace zukira::wrapper
