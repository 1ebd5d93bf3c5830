// zukira.exe: the command that users type, on Windows.
//
// The same rules as on a Unix host (wrapper_rules.cc holds them; this file is
// the Windows host's side): for each name the program gets the base name,
// one blank and "/BAT", and starts in a directory of that run's own
// (run_dir.h) with no COMSPEC in its environment, so that it writes
// its launch script there with its built-in interpreter; afterwards exactly
// the command of the entry that ZUKIRA.CFG has for the name, as this run's
// launch script names it, runs in the user's folder, or nothing. Windows has
// no exec: the command is started and waited for. It gets the name as one
// argument:
//   - a program (.exe, .com, found along PATH with PATHEXT) through
//     CreateProcessW, the name quoted as CommandLineToArgvW reads it back;
//   - a built-in command of cmd.exe or a batch file through
//     cmd.exe /d /v:off /s /c "COMMAND "NAME"" (START with an empty title
//     first), and only when the name holds no character that cmd.exe reads
//     inside quotes ('"', '%', a line end, a control character): such a name
//     runs nothing and says why.
// An argument that is not valid UTF-16 runs nothing at all: it names no
// file that a host text can name. No other text of the script is ever
// handed to cmd.exe.
//
// The program's screen goes to the console (standard output, else standard
// error), or converted through a pipe to standard error; the command gets
// the wrapper's own standard handles. The program reads keys from the
// console only when standard input is that console too; otherwise from NUL.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/launch.h"
#include "platform/charset.h"
#include "platform/drives-win32.h"
#include "platform/host_rules-win32.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/edit/edit-win32.h"
#include "wrapper/launch/cmd_rules.h"
#include "wrapper/launch/launch_line.h"
#include "wrapper/run/host_base.h"
#include "wrapper/run/options.h"
#include "wrapper/run/wrapper_rules.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/system/process-win32.h"
#include "wrapper/system/script_file.h"
#include "wrapper/system/signals-win32.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/text/output.h"
#include "wrapper/text/quote.h"
#include "wrapper/text/visible.h"

namespace {

using zukira::platform::HostCharset;
using namespace zukira::wrapper;

constexpr const char* kProgramFile = "zukira.exe";

// The wrapper writes its own texts in UTF-8; a console shows them as such
// while its code page is UTF-8, and the program and the command find the
// code page that the console had.
class ConsoleCodePage {
 public:
  ConsoleCodePage() {
    DWORD mode = 0;
    bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                   GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    found_ = console ? GetConsoleOutputCP() : 0;
    Ours();
  }
  ~ConsoleCodePage() { Theirs(); }
  ConsoleCodePage(const ConsoleCodePage&) = delete;
  ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

  void Ours() {
    if (found_ != 0) SetConsoleOutputCP(CP_UTF8);
  }
  void Theirs() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (found_ != 0) SetConsoleOutputCP(found_);
  }

 private:
  UINT found_ = 0;
};

// Where the program's screen goes.
enum class Screen {
  kConsole,    // straight to the console: screen_handle
  kConverted,  // through a pipe, converted (or raw) to standard error
  kKept,       // -q: through a pipe, kept until it is known whether to show it
};

// What the Windows host's side of a run knows besides the run's own state
// (WrapperRun).
struct WindowsSide {
  Screen screen = Screen::kConverted;
  HANDLE screen_handle = nullptr;      // kConsole: standard output or error
  bool keys_from_console = false;      // the program's standard input is ours
  std::wstring environment;            // the program's (ProgramEnvironment)
};

// The program's environment block with the variable of the end report
// naming the handle, in place of any the user's environment holds.
std::wstring WithEndReport(const std::wstring& block, HANDLE handle) {
  std::wstring with;
  for (std::size_t at = 0; at < block.size() && block[at] != L'\0';) {
    std::size_t end = block.find(L'\0', at);
    std::wstring_view entry(block.data() + at, end - at);
    if (!zukira::platform::NamesEndReport(zukira::platform::win::Utf8FromWide(entry))) {
      with.append(entry);
      with += L'\0';
    }
    at = end + 1;
  }
  with += zukira::platform::win::WideFromUtf8Shown(
      std::string(zukira::platform::kEndReportVariable) + "=" +
      std::to_string(reinterpret_cast<std::uintptr_t>(handle)));
  with += L'\0';
  with += L'\0';
  return with;
}

// What the program wrote on the end report's pipe, now that it has ended
// and no write end is left open.
std::optional<zukira::platform::EndReport> ReadEndReport(HANDLE pipe) {
  char line[128];
  DWORD got = 0;
  if (!ReadFile(pipe, line, sizeof line, &got, nullptr) || got == 0) return std::nullopt;
  return zukira::platform::ParseEndReport(std::string_view(line, got));
}

// The program and the catalogs: in ..\libexec\zukira and ..\share\locale of
// an installed tree, or beside the wrapper in the build tree.
void FindProgramAndCatalogs(WrapperRun& run) {
  const std::string self_path = ModulePath();
  std::size_t slash = self_path.find_last_of("\\/");
  run.self_dir = slash == std::string::npos ? "." : self_path.substr(0, slash);
  const std::string dir = run.self_dir + "\\";
  const TreeLayout layouts[] = {
      {dir + "..\\libexec\\zukira\\" + kProgramFile, dir + "..\\share\\locale"},
      {dir + kProgramFile, dir + "locale"},
  };
  run.tree = FindTheTree(layouts, [&](const std::string& program) {
    bool usable = IsFile(program) && !SameFile(program, self_path);
    return usable ? std::optional<std::string>(FullPath(program)) : std::nullopt;
  });
}

// The Windows host's side of a run.
class WindowsHost final : public HostBase {
 public:
  WindowsHost(WrapperRun& run, ConsoleCodePage& console) : HostBase(run), console_(console) {}

  // --pause waits for no key on Windows: run().pauses stays false.
  void Prepare() override {
    const Invocation& invocation = run().invocation;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (KeepsScreen(invocation, false)) {
      side_.screen = Screen::kKept;
    } else if (IsConsole(out)) {
      side_.screen = Screen::kConsole;
      side_.screen_handle = out;
    } else if (IsConsole(err)) {
      side_.screen = Screen::kConsole;
      side_.screen_handle = err;
    } else {
      side_.screen = Screen::kConverted;
    }
    run().convert = !invocation.raw && !zukira::platform::EnvironmentIsShiftJis();
    // A process has one console: standard input that is a console is the
    // one that the screen is on.
    side_.keys_from_console =
        side_.screen == Screen::kConsole && IsConsole(GetStdHandle(STD_INPUT_HANDLE));
    side_.environment = ProgramEnvironment();
  }
  std::optional<std::string> BaseNameOf(const std::string& name) const override {
    return WindowsBaseName(name);
  }

  bool RunProgram(const std::string& argument, const RunDirectory& dir) override {
    run().kept_screen.clear();
    run().program_end.reset();
    const std::string line = QuoteArgument(*run().tree.program) + " " + QuoteArgument(argument);
    // The end report's pipe: the program inherits its write end, the one
    // handle that is inheritable while it starts.
    HANDLE report_read = nullptr;
    HANDLE report_write = nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (CreatePipe(&report_read, &report_write, &inherited, 0)) {
      SetHandleInformation(report_read, HANDLE_FLAG_INHERIT, 0);
    } else {
      report_read = report_write = nullptr;
    }
    ChildStart start;
    start.directory = dir.path();
    start.environment =
        report_write != nullptr ? WithEndReport(side_.environment, report_write)
                                : side_.environment;
    start.input_from_nul = !side_.keys_from_console;
    std::optional<OutputConverter> converter;
    bool reader_there = true;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (side_.screen == Screen::kConsole) {
      start.output = side_.screen_handle;
    } else if (side_.screen == Screen::kKept) {
      start.sink = [this](std::string_view bytes) { run().kept_screen.append(bytes); };
    } else {
      if (run().convert) converter.emplace(run().charset);
      // Once the reader has gone the output is still drained, so that the
      // program never waits on a full pipe.
      start.sink = [&](std::string_view bytes) {
        if (reader_there) {
          reader_there = WriteAll(err, converter ? converter->Feed(bytes) : std::string(bytes));
        }
      };
    }
    console_.Theirs();
    ChildEnd end = RunChild(*run().tree.program, line, start);
    console_.Ours();
    if (report_write != nullptr) {
      CloseHandle(report_write);
      if (end.started && !end.stopped) run().program_end = ReadEndReport(report_read);
      CloseHandle(report_read);
    }
    if (converter && reader_there) {
      // The last line, which the program may have left without its line end
      // ("*Break*"): the wrapper's own lines begin on a line of their own.
      std::string last = converter->Finish();
      if (!last.empty()) last += '\n';
      WriteAll(err, last);
    }
    if (!end.started) {
      Say(Format(_("cannot start the program %s: %s"), Shown(*run().tree.program).c_str(),
                 ErrorText(end.error).c_str()));
      return false;
    }
    // An NTSTATUS of an error (an exception, CTRL+C's end): the program did
    // not end by itself.
    if (end.exit_code >= 0xC0000000u) {
      run().program_end.reset();
      Say(Format(_("the program ended with status 0x%08lX; no command was run"),
                 static_cast<unsigned long>(end.exit_code)));
      return false;
    }
    return true;
  }
  void WaitForKey(const std::function<void()>& prompt) override { prompt(); }

  bool interrupted() const override { return signals::Interrupted(); }
  void SayInterrupted() override {
    Say(Format(_("interrupted by %s; no command was run"), signals::ReceivedName()));
  }
  // cmd.exe is not asked to find the command: RunCommand finds it first.
  std::optional<CommandSearch> command_search() const override { return std::nullopt; }
  // The editor gets the console's own code page, as a command does.
  int RunEdit() override {
    const EditorStart start{[this](const std::string& application, const std::string& line,
                                   const std::string& directory) {
      ChildStart child;
      child.directory = directory;
      console_.Theirs();
      ChildEnd end = RunChild(application, line, child);
      console_.Ours();
      return end;
    }};
    return zukira::wrapper::RunEdit(run().self_dir, run().invocation.quiet, start);
  }

  // Names with "*" or "?" are patterns, expanded as the C runtime of a
  // Windows program expands its own arguments.
  std::vector<std::string> NamesOf(const std::vector<std::string>& typed) const override {
    std::vector<std::string> names;
    for (const std::string& name : typed) {
      if (!HasWildcard(name)) {
        names.push_back(name);
        continue;
      }
      for (std::string& match : ExpandPattern(name, MatchingNames)) {
        names.push_back(std::move(match));
      }
    }
    return names;
  }

  // Windows has no exec: the command is started and waited for, whether a
  // name follows or not.
  int RunCommand(const std::string& command, const std::string& name, bool dry_run,
                 bool /*last*/) override {
    const std::string argument = WindowsNameForCommand(name, CurrentRoot());
    CommandWords words = SplitCommand(command);
    std::string application;
    std::string line;
    // cmd.exe's built-ins alone are not files to find.
    const bool cmd_itself = NamesCmdItself(words.first);
    std::optional<std::string> found;
    if (cmd_itself || !IsCmdBuiltIn(words.first)) {
      found = FindFirstWord(words.first);
      if (!found) {
        Say(Format(_("cannot find the command %s"), Shown(words.first).c_str()));
        return kNotFound;
      }
    }
    const Route route = found ? RouteFor(*found) : Route::kInterpreter;
    if (cmd_itself) {
      // cmd.exe's own command line, as configured, reads the name.
      if (!NameFitsCmd(name, true)) return kNothingRun;
      application = *found;
      line = QuoteArgument(*found) + CmdItselfArguments(words.rest, argument);
    } else if (route == Route::kNone) {
      Say(Format(_("cannot run %s: it is not a program (.exe, .com, .bat or .cmd)"),
                 Shown(*found).c_str()));
      return kCannotRun;
    } else if (route == Route::kProgram) {
      application = *found;
      line = QuoteArgument(*found) + words.rest + " " + QuoteArgument(argument);
    } else {
      if (!NameFitsCmd(name, false)) return kNothingRun;
      const std::string interpreter_command =
          found ? "\"" + *found + "\"" + words.rest : CommandForCmd(command);
      application = SystemDirectory() + "\\cmd.exe";
      line = QuoteArgument(application) + " " +
             InterpreterArguments(interpreter_command, argument);
    }
    if (dry_run) {
      // The line as typed at cmd.exe's prompt, which expands "%" even
      // inside quotes: a name with one has no such line.
      if (name.find('%') != std::string::npos) {
        SayNameFault(CmdNameFault::kPercent, name);
        return kNothingRun;
      }
      const std::string typed = LineForCmdPrompt(line);
      std::string shown = IsPrintable(typed, run().charset) ? typed : Shown(typed);
      std::fputs((shown + "\n").c_str(), stdout);
      std::fflush(stdout);
      return 0;
    }
    // A break that has come, however late, means that the command does not
    // start: it is made suspended and let run only when none has.
    ChildStart start;
    start.resume_unless_break = signals::ResumeUnlessBreak;
    console_.Theirs();
    ChildEnd end = RunChild(application, line, start);
    console_.Ours();
    if (end.stopped) {
      SayInterrupted();
      return kNothingRun;
    }
    if (!end.started) {
      Say(Format(_("cannot run %s: %s"), Shown(application).c_str(),
                 ErrorText(end.error).c_str()));
      return end.error == ERROR_FILE_NOT_FOUND || end.error == ERROR_PATH_NOT_FOUND ? kNotFound
                                                                                    : kCannotRun;
    }
    return static_cast<int>(end.exit_code);
  }

 private:
  std::string Shown(const std::string& text) const { return VisibleHostText(text, run().charset); }

  // Why a name cannot be given to cmd.exe.
  void SayNameFault(CmdNameFault fault, const std::string& name) {
    struct Why {
      CmdNameFault fault;
      const char* message;
    };
    static constexpr Why kWhy[] = {
        {CmdNameFault::kQuote,
         N_("the name %s holds a double quote, which ends the quoted name for cmd.exe; "
            "no command was run")},
        {CmdNameFault::kPercent,
         N_("the name %s holds %%, which cmd.exe expands even inside quotes; "
            "no command was run")},
        {CmdNameFault::kLineEnd,
         N_("the name %s holds a line end, which ends cmd.exe's command line; "
            "no command was run")},
        {CmdNameFault::kControl,
         N_("the name %s holds a control character, which cmd.exe cannot be given; "
            "no command was run")},
        {CmdNameFault::kExclamation,
         N_("the name %s holds !, which the command's cmd.exe expands where delayed "
            "expansion is on (the registry decides); no command was run")},
    };
    for (const Why& why : kWhy) {
      if (why.fault == fault) Say(Format(_(why.message), Shown(name).c_str()));
    }
  }

  // A name that cmd.exe would read as more than a word in quotes.
  bool NameFitsCmd(const std::string& name, bool delayed_expansion) {
    CmdNameFault fault = CheckNameForCmd(name, delayed_expansion);
    SayNameFault(fault, name);
    return fault == CmdNameFault::kNone;
  }

  ConsoleCodePage& console_;
  WindowsSide side_;
};

}  // namespace

int main() {
  // Standard handles that are missing at start are opened on NUL before
  // anything else is opened.
  OpenMissingStandardHandles();
  signals::Install();
  // The wrapper's own lines end in LF, as on a Unix host.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  int status = kNothingRun;
  {
    WrapperRun run;
    FindProgramAndCatalogs(run);
    BindCatalogs(run.tree.locale_dir);
    ConsoleCodePage console;
    WindowsHost host(run, console);
    if (std::optional<std::string> bad = ArgumentNotUtf16()) {
      host.Say(Format(_("%s is not valid UTF-16 text (it holds a lone surrogate); "
                        "no command was run"),
                      VisibleHostText(*bad, run.charset).c_str()));
    } else {
      status = RunWrapper(host, WithHelpSwitch(CommandLineArguments()));
    }
    console.Theirs();
  }
  signals::RunOver();
  return status;
}
