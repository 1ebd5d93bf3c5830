// zukira --edit on Windows: the configuration that the program reads (the
// example put there first when there is none, as --init puts it) copied as
// UTF-8 with LF line ends into a run directory of the user's alone, opened
// in the user's editor, and written back in CP932 with CR LF line ends when
// it changed; then checked as zukira --check checks it. The steps are those
// of a Unix host (edit_text.h); the calls are Windows'.
//
// The editor is %VISUAL%, else %EDITOR%, else notepad.exe: the user's own
// command text, handed to the system's cmd.exe as
//   cmd.exe /d /v:off /s /c "EDITOR "FILE""
// where FILE is the path of our own copy. cmd.exe still reads '%', '"' and
// a line end inside the quotes: a path that holds one opens nothing.
#include <windows.h>

#include <cstdio>
#include <limits>
#include <string_view>

#include "config/cfg_file.h"
#include "platform/host_rules-win32.h"
#include "wrapper/launch/cmd_rules.h"
#include "wrapper/check/check.h"
#include "wrapper/edit/edit-win32.h"
#include "wrapper/edit/edit_text.h"
#include "wrapper/system/exit_status.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/init/init.h"
#include "wrapper/system/process-win32.h"
#include "wrapper/system/run_dir.h"
#include "wrapper/system/script_file.h"
#include "wrapper/text/visible.h"

namespace zukira::wrapper {
namespace {

using platform::win::WideFromUtf8Shown;

// A configuration is read whole, however long: no line of it is cut.
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max() / 2;

// The status of cmd.exe /c when it finds no command of that name.
constexpr unsigned long kCmdFoundNoCommand = 9009;

// What notepad.exe may put before UTF-8 text that it saves.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A configuration reached through a symbolic link or a junction is the file
// at its end: that file is replaced, in its own directory, and the link
// stays as it is.
std::string FileBehindLinks(const std::string& path) {
  HANDLE file = CreateFileW(WideFromUtf8Shown(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring final_path(32768, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, final_path.data(),
                                      static_cast<DWORD>(final_path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (n == 0 || n >= final_path.size()) return path;
  final_path.resize(n);
  // "\\?\C:\..." is the path "C:\..."; a share ("\\?\UNC\...") keeps the form.
  if (final_path.starts_with(L"\\\\?\\") && final_path.size() > 6 && final_path[5] == L':') {
    final_path.erase(0, 4);
  }
  return platform::win::Utf8FromWide(final_path);
}

// The edited copy in its run directory, and the file it came from.
class WindowsEditedCopy final : public EditedCopy {
 public:
  WindowsEditedCopy(RunDirectory& dir, std::string edited, std::string file,
                    std::string path, const ScriptBytes& original,
                    const platform::HostCharset& charset)
      : dir_(dir),
        edited_(std::move(edited)),
        file_(std::move(file)),
        path_(std::move(path)),
        original_(original),
        charset_(charset) {}

  std::optional<std::string> Text() override {
    std::optional<ScriptBytes> text = ReadScript(edited_, kWhole);
    if (!text) return std::nullopt;
    if (text->bytes.starts_with(kByteOrderMark)) text->bytes.erase(0, kByteOrderMark.size());
    return std::move(text->bytes);
  }
  bool FileUnchanged() override { return IdentityOf(file_) == original_.identity; }
  // The new file flushed to the disk and put in the file's place by
  // ReplaceFileW, which keeps its attributes, its security and its creation
  // time, so that the program reads the old file or the new one, whole.
  bool Replace(std::string_view bytes, std::string* why) override {
    if (platform::ReplaceFile(WideFromUtf8Shown(file_), bytes, platform::Durability::kLasting)) {
      return true;
    }
    *why = ErrorText(GetLastError());
    return false;
  }
  // A new file beside the file, under the folder's own security, as a new
  // file in the folder of the file gets it.
  std::optional<std::string> WriteBeside(std::string_view suffix, std::string_view text,
                                         bool* taken, std::string* why) override {
    const std::string kept = file_ + std::string(suffix);
    const std::wstring wide = WideFromUtf8Shown(kept);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        *taken = true;
      } else {
        *why = ErrorText(error);
      }
      return std::nullopt;
    }
    bool done = WriteAll(handle, text) && FlushFileBuffers(handle);
    DWORD error = done ? 0 : GetLastError();
    CloseHandle(handle);
    if (!done) {
      DeleteFileW(wide.c_str());
      *why = ErrorText(error);
      return std::nullopt;
    }
    return VisibleHostText(kept, charset_);
  }
  // The directory goes when its object goes; a kept copy keeps it, with
  // the copy alone in it.
  void CleanUp(bool keep_copy) override {
    if (keep_copy) dir_.Keep(kConfigFileName);
  }
  void Check(bool quiet) override { RunCheck(path_, quiet); }

 private:
  RunDirectory& dir_;
  std::string edited_;
  std::string file_;
  std::string path_;
  const ScriptBytes& original_;
  const platform::HostCharset& charset_;
};

}  // namespace

int RunEdit(const std::string& wrapper_dir, bool quiet, const EditorStart& start) {
  const platform::HostCharset charset = platform::HostCharset::Utf8();
  auto shown = [&](const std::string& host) { return VisibleHostText(host, charset); };

  std::optional<std::string> path = ConfigurationToEdit(
      LocateCfg(charset), charset, [&](const std::string& dir) -> std::optional<std::string> {
        std::string target = dir + "\\" + std::string(kConfigFileName);
        std::optional<std::string> example = ExampleConfiguration(wrapper_dir, charset);
        if (!example || !PutNewFile(dir, target, *example, charset)) return std::nullopt;
        return target;
      });
  if (!path) return kNothingRun;
  const std::string name = shown(*path);
  const std::string file = FileBehindLinks(*path);
  std::optional<ScriptBytes> original = ReadScript(file, kWhole);
  if (!original) {
    DWORD error = GetLastError();
    FileIdentity identity = IdentityOf(file);
    if (identity.present && !identity.regular) {
      Complain(Format(_("%s is not a regular file; it is not opened"), name.c_str()));
    } else {
      Complain(Format(_("cannot read %s: %s"), name.c_str(), ErrorText(error).c_str()));
    }
    return kNothingRun;
  }

  EditableCopy copy = ToEditable(original->bytes);
  if (!OpensForEditing(copy.text, name)) return kEditFailed;

  std::optional<RunDirectory> dir = DirectoryForTheCopy(charset);
  if (!dir) return kEditFailed;
  const std::string edited = dir->path() + "\\" + std::string(kConfigFileName);
  if (CheckNameForCmd(edited) != CmdNameFault::kNone) {
    Complain(Format(_("the edited copy would be %s, which cmd.exe cannot be given "
                      "(it holds \", %%, a line end or a control character); "
                      "the editor is not started"),
                    shown(edited).c_str()));
    return kEditFailed;
  }
  if (!PutNewFile(dir->path(), edited, copy.utf8, charset)) return kEditFailed;

  WindowsEditedCopy host(*dir, edited, file, *path, *original, charset);
  const std::optional<std::string> visual = platform::HostSetting("VISUAL");
  const std::optional<std::string> editor_setting = platform::HostSetting("EDITOR");
  const std::string editor = ChooseEditor(visual, editor_setting, "notepad.exe");
  const std::string interpreter = SystemDirectory() + "\\cmd.exe";
  // cmd.exe looks for the editor in its current directory before PATH:
  // there it is the run directory, which holds the copy alone, not the
  // user's folder, which may hold anyone's notepad.exe.
  ChildEnd end = start.run(
      interpreter, QuoteArgument(interpreter) + " " + InterpreterArguments(editor, edited),
      dir->path());
  if (!end.started) {
    return LeftAsItWas(host,
                       Format(_("cannot start the editor: %s"), ErrorText(end.error).c_str()));
  }
  // An NTSTATUS of an error (an exception, CTRL+C's end).
  if (end.exit_code >= 0xC0000000u) {
    return LeftAsItWas(
        host, Format(_("the editor ended with status 0x%08lX; %s is left as it is"),
                     static_cast<unsigned long>(end.exit_code), name.c_str()));
  }
  if (end.exit_code != 0) {
    int status =
        LeftAsItWas(host, Format(_("the editor ended with status %d; %s is left as it is"),
                                 static_cast<int>(end.exit_code), name.c_str()));
    // cmd.exe's own status for a command it does not find: most often a
    // path with blanks that is not in quotes.
    // The setting that named the editor, as ChooseEditor took it.
    const char* setting = visual && !visual->empty()                   ? "VISUAL"
                          : editor_setting && !editor_setting->empty() ? "EDITOR"
                                                                       : nullptr;
    if (end.exit_code == kCmdFoundNoCommand && setting != nullptr) {
      Complain(Format(_("cmd.exe found no such command; put a path with spaces in quotes in %s"),
                      setting));
    }
    return status;
  }
  return TakeBack(host, name, shown(edited), copy, original->bytes, quiet);
}

}  // namespace zukira::wrapper
