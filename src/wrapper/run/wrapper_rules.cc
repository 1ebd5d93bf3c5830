#include "wrapper/run/wrapper_rules.h"

#include <cstdio>
#include <utility>

#include "dispatch/launch.h"
#include "errors/basic_error.h"
#include "wrapper/check/cfg_check.h"
#include "wrapper/system/cfg_location.h"
#include "wrapper/system/cfg_read.h"
#include "wrapper/check/dos_commands.h"
#include "wrapper/text/format.h"
#include "wrapper/text/i18n.h"
#include "wrapper/launch/launch_line.h"
#include "wrapper/system/run_dir.h"
#include "wrapper/system/script_file.h"
#include "wrapper/text/visible.h"

#ifndef ZUKIRA_VERSION
#define ZUKIRA_VERSION "0"
#endif

namespace zukira::wrapper {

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

void SayScriptFault(WrapperHost& host, ScriptFault fault) {
  switch (fault) {
    case ScriptFault::kNone:
      return;
    case ScriptFault::kTooLong:
      host.Say(_("the launch script is longer than a launch line can be"));
      return;
    case ScriptFault::kNoLineEnd:
      host.Say(_("the launch script does not end its line in CR LF"));
      return;
    case ScriptFault::kNameHoldsLineEnd:
      host.Say(_("the name holds a line feed, which a one-line launch script cannot carry"));
      return;
    case ScriptFault::kMoreLines:
      host.Say(_("the launch script holds more than one line: "
                 "ZUKIRA.CFG probably ends its lines in LF alone"));
      return;
    case ScriptFault::kOtherName:
      host.Say(_("the launch script was not written for this name"));
      return;
    case ScriptFault::kNoCommand:
      host.Say(_("the entry for this name has an empty command"));
      return;
    case ScriptFault::kNotCp932:
      host.Say(_("the command in the launch script is not valid CP932 text"));
      return;
    case ScriptFault::kOtherCommand:
      host.Say(_("the command in the launch script is not the command of the entry that "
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
      host.ReadConfiguration(host_path, [&](LineReader::Source source) {
        LineReader reader(std::move(source));
        lookup.match = MatchEntry(reader, target_name);
      });
  switch (end.how) {
    case CfgRead::kRead:
      lookup.outcome = EntryLookup::Outcome::kMatched;
      break;
    case CfgRead::kInterrupted:
      lookup.outcome = EntryLookup::Outcome::kInterrupted;
      break;
    case CfgRead::kRefused:
      lookup.outcome = EntryLookup::Outcome::kRefused;
      lookup.why = DescribeRefusal(*end.refusal, host.run().charset);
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
  bool any = false;
  host.ReadConfiguration(host_path, [&](LineReader::Source source) {
    any = HasFindings(std::move(source));
  });
  return any;
}

// The end of a reason, when `zukira --check` has more to tell.
std::string CheckHint(WrapperHost& host, const CfgLocation& where) {
  if (!where.file.ok() || !CheckWouldReport(host, *where.file.value)) return {};
  return _("; `zukira --check` tells more");
}

// The reason for a run that the printer echo stopped: a CTRL+P (bash's key
// for the previous command, typed ahead as often as not) turned it on, and
// with no printer set the next text shown failed with NO.24. False when the
// program told no such end.
bool SayPrinterStop(WrapperHost& host) {
  const std::optional<platform::EndReport>& end = host.run().program_end;
  if (!end || end->error != err::kDeviceTimeout || !end->ctrl_copy ||
      host.Setting("ZUKIRA_PRINTER")) {
    return false;
  }
  host.Say(_("CTRL+P turned on the printer echo (which sends what the screen shows to the "
             "printer too), but there is no printer, so the run stopped with NO.24. If it was "
             "pressed by mistake, run it again. To keep the echo, set ZUKIRA_PRINTER to the file "
             "that receives it."));
  return true;
}

// Why this run's program wrote no launch script, as far as its end and the
// files tell.
void SayWhyNoScript(WrapperHost& host, const CfgLocation& where, const EntryLookup& lookup,
                    const std::string& target_name) {
  if (SayPrinterStop(host)) return;
  const platform::HostCharset& charset = host.run().charset;
  // The drive of the directory, as the program reads CfgDir.
  const std::string& dir = where.cfg_dir;
  char drive = dir.size() >= 2 && dir[1] == ':' ? dir[0] : 'C';
  std::string host_dir = VisibleHostText(
      where.host_dir.value_or(where.from_variable ? where.variable : dir), charset);
  std::string variable = VisibleHostText(where.variable, charset);
  if (!where.file.ok()) {
    switch (where.file.error) {
      case zukira::platform::DosError::kFileNotFound:
        if (where.from_variable && EndsInTrailByte5C(where.cfg_dir)) {
          std::string value = where.variable;
          value.erase(value.find_last_not_of(' ') + 1);
          const std::string last = where.cfg_dir.substr(where.cfg_dir.size() - 2);
          host.Say(Format(_("no ZUKIRA.CFG: the last character of ZUKIRA's value, \"%s\", has "
                            "0x5C as its second byte (the byte of \"\\\"), so the program takes "
                            "the value for one that ends in \"\\\" already and looked for %s; "
                            "end the value in \"\\\" or \"/\" (ZUKIRA=%s/)"),
                          VisibleCp932(last, charset).c_str(),
                          VisibleHostText(where.variable + "ZUKIRA.CFG", charset).c_str(),
                          VisibleHostText(value, charset).c_str()));
        } else if (drive == 'A') {
          host.Say(Format(_("no ZUKIRA.CFG in %s (drive A:); `zukira --init` copies the example "
                            "configuration there"),
                          host_dir.c_str()));
        } else {
          host.Say(
              Format(_("no ZUKIRA.CFG in %s (ZUKIRA=%s)"), host_dir.c_str(), variable.c_str()));
        }
        return;
      case zukira::platform::DosError::kPathNotFound:
      case zukira::platform::DosError::kNotReady:
      case zukira::platform::DosError::kInvalidDrive:
      case zukira::platform::DosError::kUnknownMedium:
        if (where.unmapped_drive != 0) {
          host.Say(Format(_("ZUKIRA=%s is on drive %c:, which does not exist (ZUKIRA_DRIVE_%c "
                            "maps it to a host directory)"),
                          variable.c_str(), where.unmapped_drive, where.unmapped_drive));
        } else if (where.from_variable) {
          host.Say(Format(_("the directory for ZUKIRA.CFG does not exist (ZUKIRA=%s)"),
                          variable.c_str()));
        } else {
          host.Say(Format(_("the directory of drive A: for ZUKIRA.CFG does not exist: %s"),
                          host_dir.c_str()));
        }
        return;
      default:
        break;
    }
  } else if (lookup.outcome == EntryLookup::Outcome::kMatched) {
    if (lookup.match.match == NameMatch::kNoSlot) {
      // The name as the screen shows it, without the blank before /BAT.
      std::string shown = charset.FromCp932(target_name);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      host.Say(Format(_("no entry of ZUKIRA.CFG takes %s"),
                      VisibleHostText(shown, charset).c_str()) +
               CheckHint(host, where));
      return;
    }
    if (lookup.match.match == NameMatch::kNoEntry) {
      host.Say(_("ZUKIRA.CFG holds no entry; `zukira --check` tells why"));
      return;
    }
  }
  host.Say(_("no command was run; see the report above") + CheckHint(host, where));
}

// A directory for a run of the program; nothing, with the reason said, when
// none can be made.
std::optional<RunDirectory> NewRunDirectory(WrapperHost& host) {
  std::string why;
  std::optional<RunDirectory> dir = host.MakeRunDirectory(&why);
  if (!dir) {
    host.Say(Format(_("cannot make a directory for the run: %s"),
                         VisibleHostText(why, host.run().charset).c_str()));
  }
  return dir;
}

// Says where the program was looked for (the installed tree's place, then
// the build tree's).
void SayProgramNotFound(WrapperHost& host) {
  const std::vector<std::string>& places = host.run().tree.places;
  const platform::HostCharset& charset = host.run().charset;
  const std::string installed = places.empty() ? "" : VisibleHostText(places.front(), charset);
  const std::string built = places.empty() ? "" : VisibleHostText(places.back(), charset);
  host.Say(Format(_("cannot find the program: neither %s nor %s is there"), installed.c_str(),
                  built.c_str()));
}

// What of the settings that the program gets differs from the user's: one
// line for each ZUKIRA_DRIVE_<letter> that maps no drive because it is not
// an absolute path.
void SaySettingNotes(WrapperHost& host) {
  const platform::DriveMap& drives = host.drives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!drives.relative[static_cast<std::size_t>(letter - 'A')]) continue;
    const std::string name = std::string("ZUKIRA_DRIVE_") + letter;
    host.Say(Format(_("%s=%s is not an absolute path: drive %c: is not mapped"), name.c_str(),
                    VisibleHostText(host.Setting(name).value_or(""), host.run().charset).c_str(),
                    letter));
  }
}

int Interrupted(WrapperHost& host) {
  host.SayInterrupted();
  return kNothingRun;
}

// The program with its help switch: its help screen.
int ShowDosHelp(WrapperHost& host) {
  if (!host.run().tree.program) {
    SayProgramNotFound(host);
    return kNothingRun;
  }
  std::optional<RunDirectory> dir = NewRunDirectory(host);
  if (!dir) return kNothingRun;
  if (SaidRunDirectoryFault(host, *dir)) return kNothingRun;
  if (!host.RunProgram(ProgramArgument("/H"), *dir)) return kNothingRun;
  if (host.interrupted()) return Interrupted(host);
  // Only a key ends the help screen as it should: a break ends it with 125,
  // as it ends every run.
  const std::optional<platform::EndReport>& end = host.run().program_end;
  if (end && end->end == platform::EndReport::End::kBreak) {
    host.Say(_("the program's help screen was ended by a break"));
    return kNothingRun;
  }
  if (end && end->end != platform::EndReport::End::kOrdinary) {
    if (!SayPrinterStop(host)) {
      host.Say(_("the program's help screen ended with an error; see the report above"));
    }
    return kNothingRun;
  }
  return 0;
}

// The program without a name: its missing-name refusal, then why and the
// usage.
int NoName(WrapperHost& host, const std::optional<std::string>& name) {
  if (host.run().tree.program) {
    std::optional<RunDirectory> dir = host.MakeRunDirectory(nullptr);
    if (dir) host.RunProgram(ProgramArgument(""), *dir);
  }
  if (name) {
    host.Say(Format(_("%s holds no file name"),
                    VisibleHostText(*name, host.run().charset).c_str()));
  } else {
    host.Say(_("no file name given"));
  }
  ShowUsage();
  return kWrongUse;
}

// Whether the shell would find the first word of the entry's command, as
// --check looks for it: a word that names a path, or that the shell alone
// can read, is left to the shell. When the word is not there nothing starts:
// the entry and its line are named, and for an MS-DOS command the host
// command that does its job.
bool CommandThere(WrapperHost& host, const EntryMatch& entry) {
  const std::optional<CommandSearch> search = host.command_search();
  if (!search) return true;
  const std::optional<std::string> word = CommandWord(entry.command);
  if (!word || word->find('/') != std::string::npos || CommandFound(*word, *search)) return true;
  const platform::HostCharset& charset = host.run().charset;
  host.Say(Format(_("the command \"%s\" of the entry \"%s\" (ZUKIRA.CFG line %d) is not on PATH"),
                  VisibleCp932(*word, charset).c_str(), VisibleCp932(entry.head, charset).c_str(),
                  entry.line));
  if (const DosCommand* dos = FindDosCommand(*word)) host.Say(DosCommandNote(*dos));
  return false;
}

// One name: the program in a directory of its own, then the command of the
// script it left there, or nothing and why.
int RunOnName(WrapperHost& host, const Invocation& invocation, const std::string& name,
              bool last) {
  const platform::HostCharset& charset = host.run().charset;
  // Made only for a reason that is said: the charset is looked up when
  // first needed.
  auto shown_name = [&] { return VisibleHostText(name, charset); };
  std::optional<std::string> base = host.BaseNameOf(name);
  if (!base) return NoName(host, name);
  if (!host.run().tree.program) {
    SayProgramNotFound(host);
    return kNothingRun;
  }
  // A DOS command line ends at its first CR: the program would see a
  // different name, or none.
  if (name.find('\r') != std::string::npos) {
    host.Say(Format(_("the name %s holds a carriage return, which ends the program's command line; "
                      "no command was run"),
                    shown_name().c_str()));
    return kNothingRun;
  }
  // Nor can a line feed reach the command in a one-line launch script; and
  // the program would show the name's lines as lines of its own screen.
  if (name.find('\n') != std::string::npos) {
    host.Say(Format(_("the name %s holds a line feed, which a one-line launch script cannot carry; "
                      "no command was run"),
                    shown_name().c_str()));
    return kNothingRun;
  }
  const std::string argument = ProgramArgument(*base);
  const std::size_t tail = charset.ToCp932(argument).size() + 1;
  if (tail > kMaxProgramArgument) {
    host.Say(Format(_("the name %s makes the program's command line %zu bytes long, and an MS-DOS "
                      "command line carries at most %zu; no command was run"),
                    shown_name().c_str(), tail, kMaxProgramArgument));
    return kNothingRun;
  }
  std::optional<std::string> target = TargetNameFor(argument, charset);
  if (!target) return NoName(host, name);

  // The wrapper's own reading of the configuration: the entry whose command
  // alone may run.
  const CfgLocation where = host.LocateCfg();
  EntryLookup lookup;
  if (where.file.ok()) lookup = LookUpEntry(host, *where.file.value, *target);
  if (lookup.outcome == EntryLookup::Outcome::kInterrupted) return Interrupted(host);
  if (lookup.outcome == EntryLookup::Outcome::kRefused) {
    host.Say(lookup.why);
    return kNothingRun;
  }
  if (lookup.outcome == EntryLookup::Outcome::kUnreadable) {
    host.Say(Format(_("ZUKIRA.CFG cannot be read: %s; no command was run"),
                    VisibleHostText(lookup.why, charset).c_str()));
    return kNothingRun;
  }
  const bool taken = lookup.outcome == EntryLookup::Outcome::kMatched &&
                     lookup.match.match == NameMatch::kTaken;
  if (taken && !lookup.match.command.empty()) {
    const std::size_t line = lookup.match.command.size() + 1 + target->size();
    if (line > MaxLaunchLine()) {
      host.Say(Format(_("the command %s and the name %s make a launch line of %zu bytes, and it "
                        "holds at most %zu; no command was run"),
                      VisibleCp932(lookup.match.command, charset).c_str(), shown_name().c_str(),
                      line, MaxLaunchLine()));
      return kNothingRun;
    }
  }

  std::optional<RunDirectory> dir = NewRunDirectory(host);
  if (!dir) return kNothingRun;
  if (host.interrupted()) return Interrupted(host);
  if (SaidRunDirectoryFault(host, *dir)) return kNothingRun;
  const bool ran = host.RunProgram(argument, *dir);
  if (!ran) return kNothingRun;
  if (host.interrupted()) {
    host.SayInterrupted();
    return kNothingRun;
  }
  const std::size_t limit = MaxLaunchLine() + 2;
  std::optional<ScriptBytes> script = dir->Read(kLaunchScript, limit);
  if (!script && SaidRunDirectoryFault(host, *dir)) return kNothingRun;
  dir.reset();
  if (!script) {
    SayWhyNoScript(host, where, lookup, *target);
    return kNothingRun;
  }
  ScriptCheck check = CheckLaunchScript(script->bytes, *target);
  if (check.fault == ScriptFault::kNone && (!taken || check.command != lookup.match.command)) {
    check.fault = ScriptFault::kOtherCommand;
  }
  if (check.fault != ScriptFault::kNone) {
    SayScriptFault(host, check.fault);
    return kNothingRun;
  }
  if (invocation.dry_run && !invocation.quiet) {
    // Which entry of which file took the name (-q keeps to the answer):
    // standard output keeps the command line alone, for the scripts that
    // read it.
    host.Say(Format(_("%s line %d: %s"), VisibleHostText(*where.file.value, charset).c_str(),
                    lookup.match.line,
                    VisibleCp932(lookup.match.head + "," + lookup.match.command, charset).c_str()));
  }
  if (!invocation.dry_run && !CommandThere(host, lookup.match)) return kNotFound;
  return host.RunCommand(charset.FromCp932(check.command), name, invocation.dry_run, last);
}

}  // namespace

namespace {

// After a name's run that pauses: its screen and the reason (a command that
// ended with another status than 0 has said none), then one key.
void PauseAfter(WrapperHost& host, int status, bool reason_said) {
  if (status != 0 && !reason_said) host.Say(Format(_("the command ended with status %d"), status));
  host.ShowKeptScreen();
  host.WaitForKey([&host] { host.Say(_("press a key to return")); });
}

}  // namespace

void WrapperHost::Say(const std::string& message) {
  ShowKeptScreen();
  run_.reason_said = true;
  std::fflush(stdout);
  Complain(message);
}

bool SaidRunDirectoryFault(WrapperHost& host, const RunDirectory& dir) {
  const std::string shown = VisibleHostText(dir.path(), host.run().charset);
  switch (dir.Look()) {
    case RunDirectory::State::kThere:
      return false;
    case RunDirectory::State::kVanished:
      host.Say(Format(_("the run directory %s has vanished; no command was run"), shown.c_str()));
      return true;
    case RunDirectory::State::kCannotEnter:
      host.Say(Format(_("the run directory %s can no longer be entered (its permissions were "
                        "changed); no command was run"),
                      shown.c_str()));
      return true;
  }
  return false;
}

void ShowUsage() {
  std::fputs(_("usage: zukira [-nq] [--raw] [--pause[=WHEN]] [--] NAME...\n"
               "       zukira [-q] {--check [FILE] | --edit | --init}\n"
               "       zukira -h | --help | --version | --dos-help\n"),
             stderr);
}

void ShowWrapperHelp() {
  std::fputs(
      _("usage: zukira [OPTION]... [--] NAME...\n"
        "Open each NAME with the command that ZUKIRA.CFG names for the way its base\n"
        "name begins: the program shows its choice, then the command runs on NAME as\n"
        "typed.\n"
        "\n"
        "  -n, --dry-run   show the command that would run, quoted for a shell, and\n"
        "                  run nothing\n"
        "  -q, --quiet     no screen of the program, unless no command runs (then the\n"
        "                  screen, and the reason last); with --check, --edit and\n"
        "                  --init, no line that only says that all went well\n"
        "      --pause[=WHEN]  after a run, wait for a key on the terminal: WHEN is\n"
        "                  error (the default: no command ran, or it failed) or\n"
        "                  always; the screen is shown only then, as with -q\n"
        "      --raw       the program's screen in its own bytes (CP932, CR LF) when\n"
        "                  it does not go to a terminal\n"
        "      --check [FILE]  report what in ZUKIRA.CFG (or FILE) would surprise you\n"
        "      --edit      edit ZUKIRA.CFG as UTF-8 in $VISUAL or $EDITOR, kept in\n"
        "                  CP932\n"
        "      --init      put the example configuration where ZUKIRA.CFG is looked for\n"
        "      --dos-help  the program's own help screen\n"
        "  -h, --help      this help\n"
        "      --version   the version\n"
        "\n"
        "Options come first; a long one may be shortened to any beginning that no\n"
        "other has.\n"
        "\n"
        "ZUKIRA.CFG is looked for in the directory that the variable ZUKIRA names,\n"
        "else on drive A:, which is $XDG_CONFIG_HOME/zukira (~/.config/zukira) on a\n"
        "Unix host and the folder zukira in APPDATA on Windows, unless ZUKIRA_DRIVE_A\n"
        "names another one.\n"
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
  WrapperRun& run = host.run();
  ParsedArguments parsed = ParseArguments(args);
  if (!parsed.invocation) {
    // The message has one conversion or two; a second value beyond them is
    // never read.
    host.Say(Format(_(parsed.error.message.c_str()),
                    VisibleHostText(parsed.error.detail, run.charset).c_str(),
                    VisibleHostText(parsed.error.more, run.charset).c_str()));
    ShowUsage();
    return kWrongUse;
  }
  run.invocation = *parsed.invocation;
  const Invocation& invocation = run.invocation;
  host.Prepare();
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
  // --pause: after a run that ran no command, or whose command ended with
  // another status than 0, or after every run with =always; never after a
  // break. The wrapper then never gives its place to the last command.
  const bool pauses = run.pauses;
  auto pause = [&](int one) {
    const bool said = std::exchange(run.reason_said, false);
    if (pauses && !host.interrupted() &&
        (one != 0 || invocation.pause == PauseWhen::kAlways)) {
      PauseAfter(host, one, said);
    }
    run.kept_screen.clear();
    return one;
  };
  if (invocation.names.empty()) return pause(NoName(host, std::nullopt));
  SaySettingNotes(host);
  const std::vector<std::string> names = host.NamesOf(invocation.names);
  int status = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    run.reason_said = false;
    int one = pause(RunOnName(host, invocation, names[i], last && status == 0 && !pauses));
    if (status == 0) status = one;
    if (host.interrupted()) break;
  }
  return status;
}

}  // namespace zukira::wrapper
