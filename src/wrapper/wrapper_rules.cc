/*
 * Decides what one call of the wrapper does and what it says when no command runs. RunWrapper
 * parses the arguments, lets the host prepare, and either answers a mode or passes the names in
 * turn to RunOnName. That reads the configuration itself, runs the program in a directory made for
 * the run, reads the launch script left there, and hands the command to the host only when both
 * readings agree on it. The result of the configuration lookup is kept after the program has run,
 * because it also explains a missing script.
 */
#include "wrapper/wrapper_rules.h"

#include <cstdio>

#include "errors/basic_error.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/cfg_read.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/launch_line.h"
#include "wrapper/run_dir.h"
#include "wrapper/script_file.h"
#include "wrapper/visible.h"

#ifndef ZUKIRA_VERSION
// ShowVersion joins this to its neighbours as adjacent string literals, so a build that defines it
// must define it with the quotes.
#define ZUKIRA_VERSION "0"
#endif

namespace zukira::wrapper {

// The first layout whose program is found wins, so the order of layouts is the order of
// preference. places lists every layout's program, found or not, for the message that names where
// it was looked for. When none is found, locale_dir stays that of the first layout, so that
// messages can still be looked up in a catalog there; with no layouts the result is as
// constructed.
FoundTree FindTheTree(std::span<const TreeLayout> layouts,
                      const std::function<std::optional<std::string>(const std::string&)>& program_at) {
  FoundTree found;
  if (layouts.empty()) return found;
  found.locale_dir = layouts.front().locale_dir;
  for (const TreeLayout& layout : layouts) found.places.push_back(layout.program);
  for (const TreeLayout& layout : layouts) {
    if (std::optional<std::string> program = program_at(layout.program)) {
      found.program = std::move(program);
      found.locale_dir = layout.locale_dir;
      break;
    }
  }
  return found;
}
namespace {

// Each fault has its own message and kNone says nothing. The caller shows the kept screen and
// chooses the exit status.
void SayScriptFault(ScriptFault fault) {
  switch (fault) {
    case ScriptFault::kNone:
      return;
    case ScriptFault::kTooLong:
      Say(_("the launch script is longer than a launch line can be"));
      return;
    case ScriptFault::kNoLineEnd:
      Say(_("the launch script does not end its line in CR LF"));
      return;
    case ScriptFault::kNameHoldsLineEnd:
      Say(_("the name holds a line feed, which a one-line launch script cannot carry"));
      return;
    case ScriptFault::kMoreLines:
      Say(_("the launch script holds more than one line: "
            "ZUKIRA.CFG probably ends its lines in LF alone"));
      return;
    case ScriptFault::kOtherName:
      Say(_("the launch script was not written for this name"));
      return;
    case ScriptFault::kNoCommand:
      Say(_("the entry for this name has an empty command"));
      return;
    case ScriptFault::kNotCp932:
      Say(_("the command in the launch script is not valid CP932 text"));
      return;
    case ScriptFault::kOtherCommand:
      Say(_("the command in the launch script is not the command of the entry that "
            "ZUKIRA.CFG has for this name"));
      return;
  }
}

// What the program's reader and rules find in the configuration for a
// TargetName, read as the host reads a configuration (cfg_read.h).
EntryLookup LookUpEntry(WrapperHost& host, const std::string& host_path,
                        const std::string& target_name) {
  EntryLookup lookup;
  CfgReadEnd end =
      ReadConfiguration(host_path, host.interrupted(), [&](LineReader::Source source) {
        LineReader reader(std::move(source));
        // The match is stored while the file is being read, before it is known how the read ends.
        // It counts only when the outcome is kMatched, which callers test first.
        lookup.match = MatchEntry(reader, target_name);
      });
  switch (end.how) {
    case CfgRead::kRead:
      lookup.outcome = EntryLookup::Outcome::kMatched;
      break;
    case CfgRead::kInterrupted:
      lookup.outcome = EntryLookup::Outcome::kInterrupted;
      break;
    case CfgRead::kWouldBlock:
      lookup.outcome = EntryLookup::Outcome::kUnreadable;
      lookup.why = Format(_("%s has no data to give (a device or a kernel file?)"),
                          host_path.c_str());
      break;
    default:
      // The program reports it as it finds it.
      lookup.outcome = EntryLookup::Outcome::kNoFile;
      break;
  }
  return lookup;
}

// Whether `zukira --check` reports anything for the file.
bool CheckWouldReport(WrapperHost& host, const std::string& host_path) {
  // Stays false when the read never calls back, so a file that cannot be opened gives no hint of
  // findings.
  bool any = false;
  ReadConfiguration(host_path, host.interrupted(), [&](LineReader::Source source) {
    any = HasFindings(std::move(source));
  });
  return any;
}

// The end of a reason, when `zukira --check` has more to tell.
std::string CheckHint(WrapperHost& host, const CfgLocation& where) {
  // The result is a suffix: it begins with "; " to follow a message that has no full stop, and it
  // is empty when there is no configuration file or nothing more to tell.
  if (!where.file.ok() || !CheckWouldReport(host, *where.file.value)) return {};
  return _("; `zukira --check` tells more");
}

// Why this run's program wrote no launch script, as far as the files tell.
void SayWhyNoScript(WrapperHost& host, const CfgLocation& where, const EntryLookup& lookup,
                    const std::string& target_name) {
  // The cases go from the most telling to the least: no file, then no matching entry, then the
  // printer echo. Whatever none of them explains reaches the general message at the end.
  const platform::HostCharset& charset = host.charset();
  // The drive of the directory, as the program reads CfgDir.
  const std::string& dir = where.cfg_dir;
  // "A:\ZUKIRA" gives 'A'; a directory without a drive letter counts as being on C.
  char drive = dir.size() >= 2 && dir[1] == ':' ? dir[0] : 'C';
  // Prefers the directory on the host; without one it shows the variable as it was set, and
  // without the variable the DOS directory.
  std::string host_dir = VisibleHostText(
      where.host_dir.value_or(where.from_variable ? where.variable : dir), charset);
  std::string variable = VisibleHostText(where.variable, charset);
  if (!where.file.ok()) {
    switch (where.file.error) {
      case zukira::platform::DosError::kFileNotFound:
        // The name is joined to the value with no separator, as the message explains: a value that
        // ends in such a character gives a path that ends in that character followed directly by
        // ZUKIRA.CFG. This test comes before the drive test, since advice to use --init would not
        // help here.
        if (where.from_variable && EndsInTrailByte5C(where.cfg_dir)) {
          Say(Format(_("no ZUKIRA.CFG: the value of ZUKIRA ends in a character whose second "
                       "byte is 0x5C, which the program takes for a \"\\\" at its end, so it "
                       "looked for %s; end the value in \"\\\" or \"/\""),
                     VisibleHostText(where.variable + "ZUKIRA.CFG", charset).c_str()));
        } else if (drive == 'A') {
          Say(Format(_("no ZUKIRA.CFG in %s (drive A:); `zukira --init` copies the example "
                       "configuration there"),
                     host_dir.c_str()));
        } else {
          Say(Format(_("no ZUKIRA.CFG in %s (ZUKIRA=%s)"), host_dir.c_str(), variable.c_str()));
        }
        return;
      // These errors share one message because in each of them the directory itself cannot be
      // reached, while kFileNotFound means that only the file is missing.
      case zukira::platform::DosError::kPathNotFound:
      case zukira::platform::DosError::kNotReady:
      case zukira::platform::DosError::kInvalidDrive:
      case zukira::platform::DosError::kUnknownMedium:
        if (where.from_variable) {
          Say(Format(_("the directory for ZUKIRA.CFG does not exist (ZUKIRA=%s)"),
                     variable.c_str()));
        } else {
          Say(Format(_("the directory of drive A: for ZUKIRA.CFG does not exist: %s"),
                     host_dir.c_str()));
        }
        return;
      default:
        break;
    }
  } else if (lookup.outcome == EntryLookup::Outcome::kMatched) {
    // kNoSlot means that there are entries but none takes this name; kNoEntry, below, means that
    // the file holds none at all, so there the pointer to --check is part of the message and
    // CheckHint is not needed.
    if (lookup.match.match == NameMatch::kNoSlot) {
      // The name as the screen shows it, without the blank before /BAT.
      std::string shown = charset.FromCp932(target_name);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      Say(Format(_("no entry of ZUKIRA.CFG takes %s"), VisibleHostText(shown, charset).c_str()) +
          CheckHint(host, where));
      return;
    }
    if (lookup.match.match == NameMatch::kNoEntry) {
      Say(_("ZUKIRA.CFG holds no entry; `zukira --check` tells why"));
      return;
    }
    // An entry was matched and still no script was written. The printer echo is offered as a cause
    // only where CTRL+P could have been typed and no printer is set.
    if (host.keys_from_terminal() && !HostSetting("ZUKIRA_PRINTER")) {
      Say(_("no command was run; see the report above. If it shows NO.24, CTRL+P turned on "
            "the printer echo and no printer is set: set ZUKIRA_PRINTER to a file that "
            "receives the echo") +
          CheckHint(host, where));
      return;
    }
  }
  Say(_("no command was run; see the report above") + CheckHint(host, where));
}

// The program with its help switch: its help screen.
int ShowDosHelp(WrapperHost& host) {
  if (!host.has_program()) {
    host.SayProgramNotFound();
    return kNothingRun;
  }
  std::string why;
  std::optional<RunDirectory> dir = RunDirectory::Make(&why);
  if (!dir) {
    Say(Format(_("cannot make a directory for the run: %s"),
               VisibleHostText(why, host.charset()).c_str()));
    return kNothingRun;
  }
  if (!host.RunProgram(ProgramArgument("/H"), dir->path())) return kNothingRun;
  return 0;
}

// The program without a name: its missing-name refusal, then why and the
// usage.
int NoName(WrapperHost& host, const std::optional<std::string>& name) {
  // The program is run only for its screen, so a directory that cannot be made is passed over and
  // the result of the run is not looked at: the status is kWrongUse either way.
  if (host.has_program()) {
    std::optional<RunDirectory> dir = RunDirectory::Make(nullptr);
    if (dir) host.RunProgram(ProgramArgument(""), dir->path());
  }
  // RunOnName passes the name it could not use; RunWrapper passes nullopt when none was given.
  if (name) {
    Say(Format(_("%s holds no file name"), VisibleHostText(*name, host.charset()).c_str()));
  } else {
    Say(_("no file name given"));
  }
  host.ShowKeptScreen();
  ShowUsage();
  return kWrongUse;
}

// For an interrupt noticed before the program has run. After the run, RunOnName also shows the
// kept screen, which this does not.
int Interrupted(WrapperHost& host) {
  host.SayInterrupted();
  return kNothingRun;
}

// One name: the program in a directory of its own, then the command of the
// script it left there, or nothing and why. After a reason, -q's kept
// screen is shown.
int RunOnName(WrapperHost& host, const Invocation& invocation, const std::string& name,
              bool last) {
  const platform::HostCharset& charset = host.charset();
  // Made only for a reason that is said: the charset is looked up when
  // first needed.
  auto shown_name = [&] { return VisibleHostText(name, charset); };
  // Tested before the program is looked for, so that a name without a base name is a wrong use
  // even where the program is missing.
  std::optional<std::string> base = host.BaseNameOf(name);
  if (!base) return NoName(host, name);
  if (!host.has_program()) {
    host.SayProgramNotFound();
    return kNothingRun;
  }
  // A DOS command line ends at its first CR: the program would see a
  // different name, or none.
  if (name.find('\r') != std::string::npos) {
    Say(Format(_("the name %s holds a carriage return, which ends the program's command line; "
                 "no command was run"),
               shown_name().c_str()));
    return kNothingRun;
  }
  // Nor can a line feed reach the command in a one-line launch script; and
  // the program would show the name's lines as lines of its own screen.
  if (name.find('\n') != std::string::npos) {
    Say(Format(_("the name %s holds a line feed, which a one-line launch script cannot carry; "
                 "no command was run"),
               shown_name().c_str()));
    return kNothingRun;
  }
  const std::string argument = ProgramArgument(*base);
  // Counted in CP932 and not in host bytes, because that is what the program receives: a kanji of
  // three bytes in UTF-8 counts as two. One byte is added, so an argument of 20 bytes counts as
  // 21.
  const std::size_t tail = charset.ToCp932(argument).size() + 1;
  if (tail > kMaxProgramArgument) {
    Say(Format(_("the name %s makes the program's command line %zu bytes long, and an MS-DOS "
                 "command line carries at most %zu; no command was run"),
               shown_name().c_str(), tail, kMaxProgramArgument));
    return kNothingRun;
  }
  std::optional<std::string> target = TargetNameFor(argument, charset);
  if (!target) return NoName(host, name);

  // The wrapper's own reading of the configuration: the entry whose command
  // alone may run.
  const CfgLocation where = LocateCfg(host.charset());
  EntryLookup lookup;
  if (where.file.ok()) lookup = LookUpEntry(host, *where.file.value, *target);
  if (lookup.outcome == EntryLookup::Outcome::kInterrupted) return Interrupted(host);
  if (lookup.outcome == EntryLookup::Outcome::kUnreadable) {
    Say(Format(_("ZUKIRA.CFG cannot be read: %s; no command was run"),
               VisibleHostText(lookup.why, charset).c_str()));
    return kNothingRun;
  }
  // match has a meaning only when the outcome is kMatched, so both are tested. taken is used again
  // after the run, when the script is compared with this reading.
  const bool taken = lookup.outcome == EntryLookup::Outcome::kMatched &&
                     lookup.match.match == NameMatch::kTaken;
  // A line that is too long is refused before the program starts. The length is the command, one
  // byte between and the target name: 6 + 1 + 9 gives 16. An empty command is let through here,
  // because the check of the script has a message of its own for it.
  if (taken && !lookup.match.command.empty()) {
    const std::size_t line = lookup.match.command.size() + 1 + target->size();
    if (line > MaxLaunchLine()) {
      Say(Format(_("the command %s and the name %s make a launch line of %zu bytes, and it "
                   "holds at most %zu; no command was run"),
                 VisibleCp932(lookup.match.command, charset).c_str(), shown_name().c_str(), line,
                 MaxLaunchLine()));
      return kNothingRun;
    }
  }

  std::string why;
  std::optional<RunDirectory> dir = RunDirectory::Make(&why);
  if (!dir) {
    Say(Format(_("cannot make a directory for the run: %s"),
               VisibleHostText(why, charset).c_str()));
    return kNothingRun;
  }
  // interrupted() returns a function, and the second pair of parentheses calls it. It is asked
  // here so that the program is not started after an interrupt, and again after the run so that a
  // script is not acted on.
  if (host.interrupted()()) return Interrupted(host);
  const bool ran = host.RunProgram(argument, dir->path());
  if (!ran) return kNothingRun;
  if (host.interrupted()()) {
    host.SayInterrupted();
    host.ShowKeptScreen();
    return kNothingRun;
  }
  // Two bytes more than the longest launch line, for the CR LF that ends it: a line of 100 bytes
  // needs 102.
  const std::size_t limit = MaxLaunchLine() + 2;
  std::optional<ScriptBytes> script = ReadScript(host.ScriptPathIn(dir->path()), limit);
  // The script's bytes are already in memory, so the run directory is given up here and not held
  // while the command runs.
  dir.reset();
  if (!script) {
    SayWhyNoScript(host, where, lookup, *target);
    host.ShowKeptScreen();
    return kNothingRun;
  }
  ScriptCheck check = CheckLaunchScript(script->bytes, *target);
  // The script's command must be the one that the wrapper itself read from the configuration, and
  // a script for a name that the wrapper found no entry for is refused too. A fault found earlier
  // is kept, because its message says more. The comparison is of CP932 bytes; the command is
  // converted to the host charset only after it.
  if (check.fault == ScriptFault::kNone && (!taken || check.command != lookup.match.command)) {
    check.fault = ScriptFault::kOtherCommand;
  }
  if (check.fault != ScriptFault::kNone) {
    SayScriptFault(check.fault);
    host.ShowKeptScreen();
    return kNothingRun;
  }
  // The command gets the name as it was typed, with its directory, and not the base name that the
  // program was given.
  return host.RunCommand(charset.FromCp932(check.command), name, invocation.dry_run, last);
}

}  // namespace

void SayUnmappedDrives(const platform::DriveMap& drives, const platform::HostCharset& charset) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Only drives marked as set to a relative path are reported; the index is the letter's
    // distance from 'A', so 'C' is 2.
    if (!drives.relative[static_cast<std::size_t>(letter - 'A')]) continue;
    const std::string name = std::string("ZUKIRA_DRIVE_") + letter;
    Say(Format(_("%s=%s is not an absolute path: drive %c: is not mapped"), name.c_str(),
               VisibleHostText(HostSetting(name).value_or(""), charset).c_str(), letter));
  }
}

void SayProgramNotFound(const std::vector<std::string>& places,
                        const platform::HostCharset& charset) {
  // The first and the last place are named, which relies on the caller's order of layouts. An
  // empty list has no front or back, so it gives empty texts.
  const std::string installed = places.empty() ? "" : VisibleHostText(places.front(), charset);
  const std::string built = places.empty() ? "" : VisibleHostText(places.back(), charset);
  Say(Format(_("cannot find the program: neither %s nor %s is there"), installed.c_str(),
             built.c_str()));
}

void Say(const std::string& message) {
  // What is already buffered for stdout goes out first, so that the message does not appear ahead
  // of output that came before it.
  std::fflush(stdout);
  Complain(message);
}

void ShowUsage() {
  // Goes to stderr because it follows a wrong use; the help below was asked for and goes to
  // stdout.
  std::fputs(_("usage: zukira [-n | --dry-run] [-q | --quiet] [--raw] [--] NAME...\n"
               "       zukira --check [FILE] | --edit | --init\n"
               "       zukira -h | --help | --version | --dos-help\n"),
             stderr);
}

void ShowWrapperHelp() {
  std::fputs(
      _("usage: zukira [OPTION]... [--] NAME...\n"
        "Open each NAME with the command that ZUKIRA.CFG names for the way its base name\n"
        "begins: the program shows its choice, then the command runs on NAME as typed.\n"
        "\n"
        "  -n, --dry-run   show the command that would run, quoted for a shell; run nothing\n"
        "  -q, --quiet     no screen of the program, unless no command runs\n"
        "      --raw       the program's screen in its own bytes (CP932, CR LF) when it\n"
        "                  does not go to a terminal\n"
        "      --check [FILE]  report what in ZUKIRA.CFG (or FILE) would surprise you\n"
        "      --edit      edit ZUKIRA.CFG as UTF-8 in $VISUAL or $EDITOR, kept in CP932\n"
        "                  (not on Windows)\n"
        "      --init      copy the example configuration to drive A:\n"
        "      --dos-help  the program's own help screen\n"
        "  -h, --help      this help\n"
        "      --version   the version\n"
        "\n"
        "ZUKIRA.CFG is looked for in the directory that the variable ZUKIRA names, else on\n"
        "drive A:, which is $XDG_CONFIG_HOME/zukira (~/.config/zukira) on a Unix host and\n"
        "the folder zukira in APPDATA on Windows, unless ZUKIRA_DRIVE_A names another one.\n"
        "\n"
        "Exit status: the command's (with several names, the first that is not 0);\n"
        "0 for --help and --version; 2 for a wrong use; 125 when no command was run;\n"
        "126 and 127 when the command cannot be run or is not found.\n"
        "\n"
        "More in `man zukira`.\n"),
      stdout);
}

void ShowVersion() { std::fputs("zukira " ZUKIRA_VERSION "\n", stdout); }

int RunWrapper(WrapperHost& host, const std::vector<std::string>& args) {
  ParsedArguments parsed = ParseArguments(args);
  if (!parsed.invocation) {
    // The message is looked up for translation here and is itself a format. It is given one
    // string, the detail, so it must not convert any other argument.
    Say(Format(_(parsed.error.message.c_str()),
               VisibleHostText(parsed.error.detail, host.charset()).c_str()));
    ShowUsage();
    return kWrongUse;
  }
  const Invocation& invocation = *parsed.invocation;
  // Comes before the switch, so that every mode finds the host prepared.
  host.Prepare(invocation);
  switch (invocation.mode) {
    case Mode::kCheck:
      return host.RunCheck(invocation.check_file);
    case Mode::kInit:
      return host.RunInit();
    case Mode::kEdit:
      return host.RunEdit();
    case Mode::kHelp:
      ShowWrapperHelp();
      return 0;
    case Mode::kVersion:
      ShowVersion();
      return 0;
    case Mode::kDosHelp:
      return ShowDosHelp(host);
    case Mode::kRun:
      break;
  }
  if (invocation.names.empty()) return NoName(host, std::nullopt);
  host.SaySettingNotes();
  // The loop and last go by the list that the host returns, not by the names in the invocation.
  const std::vector<std::string> names = host.NamesOf(invocation.names);
  int status = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    // last is passed as true only when no earlier name failed: if the first of three gives 3, the
    // third gets false, since 3 must still be returned after it.
    int one = RunOnName(host, invocation, names[i], last && status == 0);
    // The first status other than 0 is kept and the later names still run: 0, 3, 1 gives 3.
    if (status == 0) status = one;
    // Asked after each name, so an interrupt leaves out the names that remain and returns the
    // status reached so far.
    if (host.interrupted()()) break;
  }
  return status;
}

}  // namespace zukira::wrapper
