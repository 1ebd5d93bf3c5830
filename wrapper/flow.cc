/*
 * Takes one call of the wrapper from its arguments to its exit status and reaches the system
 * through WrapperHost. RunWrapper parses the arguments and hands each mode to its handler. For a
 * name, RunOnName locks the directory, runs the program and looks at the launch script it leaves.
 * The command goes to the host only if the script is new and its content passes the check for this
 * name.
 */
#include "wrapper/flow.h"

#include <cstdio>

#include "errors/basic_error.h"
#include "wrapper/cfg_check.h"
#include "wrapper/cfg_location.h"
#include "wrapper/format.h"
#include "wrapper/i18n.h"
#include "wrapper/launch_line.h"
#include "wrapper/script_file.h"
#include "wrapper/visible.h"

namespace zukira::wrapper {
namespace {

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
    // A configuration with LF line ends is read as one line, so the lines after the chosen command
    // can come into the script with it. That is why the message points at ZUKIRA.CFG.
    case ScriptFault::kMoreLines:
      Say(_("the launch script holds more than one line: "
                  "ZUKIRA.CFG probably ends its lines in LF alone"));
      return;
    case ScriptFault::kOtherName:
      Say(_("the launch script was not written for this name "
                  "(another run in this directory?)"));
      return;
    case ScriptFault::kNoCommand:
      Say(_("the entry for this name has an empty command"));
      return;
    case ScriptFault::kNotCp932:
      Say(_("the command in the launch script is not valid CP932 text"));
      return;
  }
}

// What the configuration that was found does with the name, when it can be
// read; nothing when it cannot.
std::optional<NameMatch> MatchOfFile(WrapperHost& host, const std::string& host_path,
                                     const std::string& target_name) {
  std::optional<std::string> bytes = host.ReadConfiguration(host_path);
  if (!bytes) return std::nullopt;
  // A BasicError raised while matching must not end the wrapper: this call only looks for an
  // explanation, and the caller has a general message for an empty result.
  try {
    return MatchName(*bytes, target_name);
  } catch (const zukira::BasicError&) {
    return std::nullopt;
  }
}

// Why this run's program wrote no launch script, as far as the files tell.
void SayWhyNoScript(WrapperHost& host, const std::string& target_name) {
  const platform::HostCharset& charset = host.charset();
  CfgLocation where = host.LocateConfiguration();
  // The drive of the directory, as the program reads CfgDir.
  const std::string& dir = where.cfg_dir;
  // "B:\CFG" gives B; a text without a colon in second place, or shorter than two characters,
  // counts as drive C. The size is tested first so that dir[1] exists.
  char drive = dir.size() >= 2 && dir[1] == ':' ? dir[0] : 'C';
  std::string host_dir = VisibleHostText(
      where.host_dir.value_or(where.from_variable ? where.variable : dir), charset);
  std::string variable = VisibleHostText(where.variable, charset);
  if (!where.file.ok()) {
    switch (where.file.error) {
      case zukira::platform::DosError::kFileNotFound:
        if (drive == 'A') {
          Say(Format(_("no ZUKIRA.CFG in %s (drive A:); `zukira --init` puts the example there"),
              host_dir.c_str()));
        } else {
          Say(Format(_("no ZUKIRA.CFG in %s (ZUKIRA=%s)"), host_dir.c_str(), variable.c_str()));
        }
        return;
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
  } else if (auto match = MatchOfFile(host, *where.file.value, target_name)) {
    if (*match == NameMatch::kNoSlot) {
      // The name as the screen shows it, without the blank before /BAT.
      std::string shown = charset.FromCp932(target_name);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      Say(Format(_("no entry of ZUKIRA.CFG takes %s"),
                 VisibleHostText(shown, charset).c_str()));
      return;
    }
    if (*match == NameMatch::kNoEntry) {
      Say(_("ZUKIRA.CFG holds no entry; `zukira --check` tells why"));
      return;
    }
  }
  // Reached when the file could not be read, when its error has no case above, or when the match
  // is neither kNoSlot nor kNoEntry. What the program itself showed is then the best explanation.
  Say(_("no command was run; see the report above"));
}

// The program with the help switch: its help screen.
int ShowHelp(WrapperHost& host) {
  if (!host.has_program()) {
    host.SayProgramNotFound();
    return kNothingRun;
  }
  // RunProgram has said why it failed, so only the status is left to return.
  if (!host.RunProgram(ProgramArgument("/H"))) return kNothingRun;
  return 0;
}

// The program without a name: its missing-name refusal, then why and the
// usage.
int NoName(WrapperHost& host, const std::optional<std::string>& name) {
  // The program speaks first, so its own refusal stands above the wrapper's message. If it is not
  // installed, the usage is still shown; if it fails to run, the status is 125 instead of 2.
  if (host.has_program()) {
    if (!host.RunProgram(ProgramArgument(""))) return kNothingRun;
  }
  // A name can be given and still hold nothing usable: "/" has no non-empty path component.
  if (name) {
    Say(Format(_("%s holds no file name"), VisibleHostText(*name, host.charset()).c_str()));
  } else {
    Say(_("no file name given"));
  }
  ShowUsage();
  return kWrongUse;
}

int Interrupted(WrapperHost& host) {
  host.SayInterrupted();
  return kNothingRun;
}

// The order of the steps carries the result: the name is checked before anything starts, the lock
// is taken before the first look at the script, and the script is identified on both sides of the
// program run. Each early return leaves the command unrun.
int RunOnName(WrapperHost& host, const Invocation& invocation, const std::string& name) {
  const platform::HostCharset& charset = host.charset();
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
        VisibleHostText(name, charset).c_str()));
    return kNothingRun;
  }
  // The target name is derived from the same argument that the program receives, so the later
  // comparison with the script uses the name as the program saw it.
  const std::string argument = ProgramArgument(*base);
  std::optional<std::string> target = TargetNameFor(argument, charset);
  if (!target) return NoName(host, name);

  DirectoryLock lock(host.interrupted());
  // The wait for the lock also ends on a break, so this is asked before the program starts.
  if (host.interrupted()()) return Interrupted(host);
  const FileIdentity before = IdentityOf(host.LaunchScriptPath());
  const bool ran = host.RunProgram(argument);
  const std::string path = host.LaunchScriptPath();
  const FileIdentity after = IdentityOf(path);
  // A script counts as new if it was absent before or if its identity changed. An old script left
  // in the directory compares equal, so its command is not run.
  const bool written = after.present && !(after == before);
  if (!ran) {
    // Without the lock, the new file could come from another run, so it is left in place.
    if (written && lock.held()) RemoveIfSame(path, after);
    return kNothingRun;
  }
  // The program may end normally although a break came while it ran; no command may follow then.
  if (host.interrupted()()) {
    if (written && lock.held()) RemoveIfSame(path, after);
    return Interrupted(host);
  }
  if (!written) {
    SayWhyNoScript(host, *target);
    return kNothingRun;
  }

  // Room for the longest line and its CR LF.
  const std::size_t limit = MaxLaunchLine() + 2;
  std::optional<ScriptBytes> script = ReadScript(path, limit);
  // The bytes must come from the file identified right after the program ended; a file replaced or
  // rewritten since then has another identity.
  if (!script || !(script->identity == after)) {
    Say(_("the launch script changed or could not be read; no command was run"));
    return kNothingRun;
  }
  ScriptCheck check = CheckLaunchScript(script->bytes, *target);
  // A script that this run did not write is left alone.
  if (check.fault != ScriptFault::kOtherName) RemoveIfSame(path, script->identity);
  // The script has been dealt with, so other runs in this directory need not wait for the command,
  // which may take long.
  lock.Release();
  if (check.fault != ScriptFault::kNone) {
    SayScriptFault(check.fault);
    return kNothingRun;
  }
  // The command works on the name as typed, with its directories, although the program saw only
  // the base name.
  return host.RunCommand(charset.FromCp932(check.command), name, invocation.dry_run);
}

}  // namespace

int WrapperHost::RunEdit() {
  Say(_("--edit is not available on this host"));
  return kWrongUse;
}

void Say(const std::string& message) {
  // Text still buffered for standard output would otherwise appear after this message.
  std::fflush(stdout);
  Complain(message);
}

void ShowUsage() {
  std::fputs(_("usage: zukira [-n | --dry-run] [--raw] [--] NAME...\n"
               "       zukira -h | --help\n"
               "       zukira --check [FILE]\n"
               "       zukira --init\n"),
             stderr);
}

int RunWrapper(WrapperHost& host, const std::vector<std::string>& args) {
  ParsedArguments parsed = ParseArguments(args);
  if (!parsed.invocation) {
    // The parser only marks its message for the catalog; it is translated here, before the detail
    // fills its %s.
    Say(Format(_(parsed.error.message.c_str()),
               VisibleHostText(parsed.error.detail, host.charset()).c_str()));
    ShowUsage();
    return kWrongUse;
  }
  const Invocation& invocation = *parsed.invocation;
  host.Prepare(invocation);
  switch (invocation.mode) {
    case Mode::kCheck:
      return host.RunCheck(invocation.check_file);
    case Mode::kInit:
      return host.RunInit();
    case Mode::kEdit:
      return host.RunEdit();
    case Mode::kHelp:
      return ShowHelp(host);
    case Mode::kRun:
      break;
  }
  // A missing name is not a parse error, so the program gets to show its refusal.
  if (!invocation.name) return NoName(host, std::nullopt);
  return RunOnName(host, invocation, *invocation.name);
}

}  // namespace zukira::wrapper
