// How the Windows wrapper hands a command and a name to Windows: pure rules,
// the same on every host, so that they are tested everywhere
// (main-win32.cc does the calls).
//
// A program (.exe, .com) gets its command line split by the rules of
// CommandLineToArgvW, which its C runtime follows: the name in double quotes,
// a backslash doubled where a quote follows it, and the quote escaped. A
// built-in command of cmd.exe and a batch file (.bat, .cmd) go through
//   cmd.exe /d /v:off /s /c "COMMAND "NAME""
// where cmd.exe reads the quoted name as one word but still expands %...%
// and stops at a line end: a name with such bytes is refused, never run. A
// command whose first word is cmd.exe itself is cmd.exe's own command line,
// started as written, and its cmd.exe reads the name in the same quotes; it
// keeps delayed expansion as the registry sets it, so "!" is refused too.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zukira::wrapper {

// One argument quoted so that CommandLineToArgvW gives back exactly its bytes.
std::string QuoteArgument(std::string_view argument);

// Why a name cannot go through cmd.exe.
enum class CmdNameFault {
  kNone,
  kQuote,        // '"' ends the quoted word
  kPercent,      // '%' expands a variable even inside quotes
  kLineEnd,      // CR or LF ends the command line
  kControl,      // another control character: C0, DEL or C1 (U+0080 to U+009F)
  kExclamation,  // '!' expands a variable where delayed expansion is on
};
// delayed_expansion: the cmd.exe that reads the name may have delayed
// expansion on (its /v:off is not ours to give), so "!" is refused too.
CmdNameFault CheckNameForCmd(std::string_view name, bool delayed_expansion = false);

// Whether the word is %COMSPEC%, in any case: cmd.exe's own name for itself.
bool IsComspecVariable(std::string_view word);

// What follows cmd.exe's name (rest, cmd.exe's switches and its command, as
// configured) with the name added: the command after /c, /k or /r, and the
// name in quotes after it, in one more pair of quotes. cmd.exe takes away
// the first and the last quote of its command when that begins with a
// quote ("x.bat" "NAME" would lose the quote after NAME, and NAME would
// stand outside quotes); with the pair around it, it always takes away just
// that pair. Without such a switch the name in quotes ends the line.
std::string CmdItselfArguments(std::string_view rest, std::string_view name);

// A command line as it is typed at cmd.exe's prompt to start the same
// command line: a caret before each character that cmd.exe reads as its
// syntax outside quotes (& | < > ^ ( ) %), its quotes counted as cmd.exe
// counts them (each one opens or closes; a backslash escapes none). Inside
// quotes cmd.exe still expands %...%: a name that holds "%" has no such form.
std::string LineForCmdPrompt(std::string_view line);

// Whether the word names a command built into cmd.exe (TYPE, START, DIR ...),
// in any case.
bool IsCmdBuiltIn(std::string_view word);

// The command as cmd.exe gets it: START takes a first quoted word as the
// window's title, so it gets an empty title before its own words
// (start "" "NAME"); any other command stays as it is.
std::string CommandForCmd(std::string_view command);

// A configured command split into its first word (without the quotes that
// may hold it) and the rest, byte for byte (its leading blank kept).
struct CommandWords {
  std::string first;
  std::string rest;
};
CommandWords SplitCommand(std::string_view command);

// Whether the word holds a directory or a drive ("bin\\view", "C:view"), so
// that it is not looked for along PATH.
bool HasDirectoryPart(std::string_view word);

// The extensions of PATHEXT in order (".COM;.EXE;.BAT;.CMD" when it is not
// set or empty), empty entries left out.
std::vector<std::string> PathExtensions(const std::optional<std::string>& pathext);

// The names a word is looked for as: the word itself when its extension is
// one of the extensions, else the word with each extension in turn.
std::vector<std::string> CandidateNames(std::string_view word,
                                        const std::vector<std::string>& extensions);

// How a found file is started.
enum class Route {
  kProgram,      // .exe, .com: CreateProcessW
  kInterpreter,  // .bat, .cmd: cmd.exe
  kNone,         // anything else: not started
};
Route RouteFor(std::string_view path);

// The command line of cmd.exe (without its own name): /d /v:off /s /c and the
// command with the name in double quotes.
std::string InterpreterArguments(std::string_view command, std::string_view name);

// The last non-empty component of a Windows path: "\\" and "/" both separate
// names, and a drive ("C:") is not a name.
std::optional<std::string> WindowsBaseName(std::string_view path);

// Whether an entry of an environment block ("NAME=value") is COMSPEC, in any
// case: the program is started without one.
bool IsComspecEntry(std::string_view entry);

// ZUKIRA for a program started in another directory than the user's: a DOS
// path that names a directory on drive C: from the current one ("cfg",
// "C:cfg", "..\\cfg") gets the user's directory (a full host path) before it;
// a path from a root ("\\cfg", "C:\\cfg") or on another drive, whose current
// directory is its root, stays as it is, and so does an empty value.
std::string ZukiraFromDirectory(std::string_view value, std::string_view user_dir);

// The name as the command gets it, so that no command reads it as an
// option or a switch: a relative name that begins with "-" or "+" as
// ".\NAME", and one that begins with one "/" or "\" (the root of the
// current drive; "/" is the switch character of Windows commands) with that
// root before it: root is the root of the current directory, "C:" or
// "\\server\share". A name that begins with two separators (a share) stays
// as typed.
std::string WindowsNameForCommand(std::string_view name, std::string_view root);

// The wrapper's arguments with "/?", the help switch of Windows commands,
// as "--help" where an option may stand: before "--", before the first
// name, and not as the file of --check.
std::vector<std::string> WithHelpSwitch(std::vector<std::string> args);

// Whether a name holds "*" or "?", which no Windows file name can: such a
// name is a pattern, expanded as the C runtime expands its arguments.
bool HasWildcard(std::string_view name);

// The names that a pattern stands for: each name that matches() finds for it
// (the names in its directory, without "." and ".."), after the pattern's
// own directory part as typed, in the order of their names (without regard
// to case); with none, the pattern itself, as typed.
std::vector<std::string> ExpandPattern(
    std::string_view pattern,
    const std::function<std::vector<std::string>(std::string_view pattern)>& matches);

}  // namespace zukira::wrapper
