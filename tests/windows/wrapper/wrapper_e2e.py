#!/usr/bin/env python3
"""The wrapper zukira.exe end to end under wine, through pipes.

Each case lays out an installed tree in a scratch directory (bin\\zukira.exe,
libexec\\zukira\\zukira.exe, share\\locale), runs the wrapper in work\\ and
checks its exit status, its standard output and error byte for byte, what
the program got, what the command got (showargs prints each argument in
brackets) and which files are left. The stand-in program writes the launch
script that the case puts in control\\STANDIN.CMD or STANDIN.RAW, and
records there what it got and where it ran (STANDIN.ARG, STANDIN.ENV). A
case that names the command also gives drive A: the ZUKIRA.CFG whose
catch-all entry has that command, since the wrapper runs only the entry's.

With standard output and error both pipes, the program's screen goes to
standard error (converted), before the wrapper's own lines; standard output
holds what the command prints, or the dry run's line.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from common import TRIES, WINE_DEBUG, tried, wine_failure  # noqa: E402

CP932_STANDIN = "スタンド".encode("cp932")
USAGE = (b"usage: zukira [-nq] [--raw] [--pause[=WHEN]] [--] NAME...\n"
         b"       zukira [-q] {--check [FILE] | --edit | --init}\n"
         b"       zukira -h | --help | --version | --dos-help\n")

failures = []


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Tree:
    def __init__(self, opts, program=None):
        self.opts = opts
        self.root = tempfile.mkdtemp(prefix="zukira-win-")
        for sub in ("bin", "libexec/zukira", "share/locale/ja/LC_MESSAGES", "tools", "work",
                    "drive-a", "control"):
            os.makedirs(os.path.join(self.root, sub))
        shutil.copy(opts.wrapper, self.path("bin/zukira.exe"))
        shutil.copy(program or opts.standin, self.path("libexec/zukira/zukira.exe"))
        shutil.copy(opts.catalog, self.path("share/locale/ja/LC_MESSAGES/zukira.mo"))
        shutil.copy(opts.showargs, self.path("tools/showargs.exe"))
        os.makedirs(self.path("share/zukira"))
        shutil.copy(opts.example, self.path("share/zukira/ZUKIRA.CFG"))

    def path(self, rel):
        return os.path.join(self.root, rel)

    def put(self, rel, data):
        full = self.path(rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    def read(self, rel):
        with open(self.path(rel), "rb") as f:
            return f.read()

    def exists(self, rel):
        return os.path.exists(self.path(rel))

    def environment(self, env=None):
        """A run's environment: the tools on wine's PATH, drive A: and the
        stand-in's folder of its own, the C locale, and env's changes."""
        full_env = dict(os.environ)
        full_env["WINEDEBUG"] = WINE_DEBUG
        full_env["LC_ALL"] = "C.UTF-8"
        full_env["WINEPATH"] = windows_path(self.path("tools"))
        full_env["ZUKIRA_DRIVE_A"] = windows_path(self.path("drive-a"))
        full_env["ZUKIRA_STANDIN_DIR"] = windows_path(self.path("control"))
        for name in ("LANGUAGE", "LANG", "LC_MESSAGES", "ZUKIRA"):
            full_env.pop(name, None)
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        return full_env

    def run(self, args, env=None, command=None, raw=None, comspec=None, spawn=False,
            stdin_open=False):
        """command: the stand-in's script names it, and drive A:'s ZUKIRA.CFG
        has it as the command of its catch-all entry; comspec: started from
        a batch file that makes Windows' ComSpec an entry spelt exactly
        COMSPEC (wine takes a COMSPEC of the Unix environment as its own
        ComSpec); spawn: started by spawn.exe, which
        turns {D800} in an argument into a lone surrogate; stdin_open:
        standard input is a pipe that stays open (a key wait on it would
        never end)."""
        if command is not None:
            self.put("control/STANDIN.CMD", command.encode("cp932"))
            self.put("drive-a/ZUKIRA.CFG", ("!OTHER!," + command + "\r\n").encode("cp932"))
        if raw is not None:
            self.put("control/STANDIN.RAW", raw)
        full_env = self.environment(env)
        command = [self.opts.wine, self.path("bin/zukira.exe")] + args
        if spawn:
            command = [self.opts.wine, os.path.abspath(self.opts.spawn),
                       self.path("bin/zukira.exe")] + args
        if comspec is not None:
            lines = ["@set ComSpec=", "@set COMSPEC=" + comspec,
                     "@" + " ".join('"%s"' % a for a in [windows_path(command[1])] + args)]
            self.put("start.bat", "".join(line + "\r\n" for line in lines))
            command = [self.opts.wine, "cmd", "/c", windows_path(self.path("start.bat"))]
        if os.path.exists(self.path("control/STANDIN.ARG")):
            os.remove(self.path("control/STANDIN.ARG"))
        # Wine now and then fails a process (common.py says how it shows):
        # the run is made again, up to TRIES times, each time said on a note
        # line. So is a start of the program that fails with "Internal
        # error" and no word of wine's: nothing started, nothing written.
        for attempt in range(1, TRIES + 1):
            read_end, write_end = os.pipe() if stdin_open else (subprocess.DEVNULL, None)
            try:
                done = subprocess.run(command, cwd=self.path("work"), env=full_env,
                                      stdin=read_end, capture_output=True, timeout=300)
            finally:
                if write_end is not None:
                    os.close(read_end)
                    os.close(write_end)
            said = wine_failure(done.stderr)
            if said is None and done.stderr.startswith(b"zukira: cannot start ") and \
                    done.stderr.endswith(b": Internal error\n"):
                said = done.stderr.decode("utf-8", "replace")
            if said is None or attempt == TRIES:
                break
            print(f"note: wine failed a process (try {attempt} of {TRIES}: "
                  f"{said.strip()}); run again")
            sys.stdout.flush()
        return done.returncode, done.stdout, done.stderr

    def program_got(self):
        return self.read("control/STANDIN.ARG").decode("utf-8") if self.exists(
            "control/STANDIN.ARG") else None

    def program_surroundings(self):
        """The stand-in's current directory, and its entries of COMSPEC,
        ZUKIRA, ZUKIRA_PRINTER and ZUKIRA_DRIVE_<L>; None when it wrote
        none."""
        if not self.exists("control/STANDIN.ENV"):
            return None
        lines = self.read("control/STANDIN.ENV").decode("utf-8").splitlines()
        return (lines[0], lines[1:]) if lines else None

    def listing(self, rel="work"):
        """Every file and directory under rel: its path, and its size, bytes
        and time of last change."""
        found = []
        top = self.path(rel)
        for dirpath, dirnames, filenames in os.walk(top):
            for name in sorted(dirnames + filenames):
                full = os.path.join(dirpath, name)
                info = os.lstat(full)
                data = None
                if os.path.isfile(full):
                    with open(full, "rb") as f:
                        data = f.read()
                found.append((os.path.relpath(full, top), info.st_size, data,
                              info.st_mtime_ns))
        return sorted(found)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def check(name, got, want):
    if got != want:
        failures.append(name)
        print(f"FAIL {name}\n  got:  {got!r}\n  want: {want!r}")
    else:
        print(f"ok   {name}")


def standin_line(argument):
    """The stand-in's line as the wrapper converts it: UTF-8, LF."""
    return ("スタンド " + argument + "\n").encode("utf-8")


def showargs(*args):
    return b"".join(b"[" + a.encode("utf-8") + b"]\n" for a in args)


def split_err(err):
    """Standard error as the program's screen, then the wrapper's own lines
    (from the first that begins with "zukira: " or "usage: ")."""
    at = len(err)
    for mark in (b"zukira: ", b"usage: "):
        if err.startswith(mark):
            at = 0
        found = err.find(b"\n" + mark)
        if found >= 0:
            at = min(at, found + 1)
    return err[:at], err[at:]


def said(err):
    return split_err(err)[1]


def entry_taken(config, line, entry):
    """A dry run's line on standard error: the entry that took the name."""
    return f"zukira: {config} line {line}: {entry}\n".encode("utf-8")


# ---------------------------------------------------------------------------

def group_program(opts):
    """The program gets the base name, one blank and /BAT; its CP932 output is
    converted unless --raw; the launch script is removed after reading."""
    cases = [
        ("memo.txt", "memo.txt /BAT"),
        ("docs\\memo.txt", "memo.txt /BAT"),
        ("docs/sub/memo.txt", "memo.txt /BAT"),
        ("C:memo.txt", "memo.txt /BAT"),
        ("my memo.txt", "my memo.txt /BAT"),
        ("メモ帳.txt", "メモ帳.txt /BAT"),
        ("dir\\", "dir /BAT"),
    ]
    tree = Tree(opts)
    try:
        for name, argument in cases:
            rc, out, err = tree.run([name], command="showargs")
            check(f"program gets {name!r}", (rc, tree.program_got()), (0, argument))
            check(f"program {name!r}: its screen converted on standard error, the command's "
                  f"output alone on standard output", (out, err),
                  (showargs(name), standin_line(argument)))
            check(f"program {name!r}: script removed", tree.exists("work/ZUKIRAEX.BAT"), False)
        rc, out, err = tree.run(["--raw", "memo.txt"], command="showargs")
        check("--raw keeps the program's CP932 and CR LF",
              (rc, out, err), (0, showargs("memo.txt"), CP932_STANDIN + b" memo.txt /BAT\r\n"))
        # Several names are several runs, each with its own program; a name
        # with a blank is one name.
        rc, out, err = tree.run(["memo.txt", "my memo.txt", "docs\\b.txt"], command="showargs")
        check("several names: one run each, in order", (rc, out, err),
              (0, showargs("memo.txt") + showargs("my memo.txt") + showargs("docs\\b.txt"),
               standin_line("memo.txt /BAT") + standin_line("my memo.txt /BAT") +
               standin_line("b.txt /BAT")))
        tree.put("work/SHOWARGS.END", "3")
        rc, out, err = tree.run(["a.txt", "b.txt"], command="showargs")
        check("several names: both run, the first status that is not 0 is the wrapper's",
              (rc, out), (3, showargs("a.txt") + showargs("b.txt")))
        os.remove(tree.path("work/SHOWARGS.END"))
        # -q: no screen when the command runs; the screen, then the reason
        # last, when nothing runs.
        rc, out, err = tree.run(["-q", "memo.txt"], command="showargs")
        check("-q: the command runs, no screen", (rc, out, err), (0, showargs("memo.txt"), b""))
        tree.put("drive-a/ZUKIRA.CFG", b"README,showargs\r\n")
        os.remove(tree.path("control/STANDIN.CMD"))
        rc, out, err = tree.run(["-q", "memo.txt"])
        check("-q: nothing runs, the screen and then the reason", (rc, out, err),
              (125, b"", standin_line("memo.txt /BAT") +
               b"zukira: no entry of ZUKIRA.CFG takes MEMO.TXT\n"))
    finally:
        tree.close()


def group_command(opts):
    """A program (.exe) found along PATH gets the name as one argument, byte
    for byte, whatever it holds."""
    names = ["memo.txt", "my  memo.txt", "a&b.txt", "a^b.txt", "100%.txt", "%OS%.txt",
             'say "hi".txt', "日本語 ファイル.txt", "(x) [y] {z} ;,=!'`~.txt",
             "trail\\", 'a\\"b', "a|b<c>d"]
    tree = Tree(opts)
    try:
        for name in names:
            rc, out, err = tree.run([name], command="showargs")
            base = name.replace("/", "\\").rstrip("\\").split("\\")[-1]
            check(f"exe gets {name!r}", (rc, out, err),
                  (0, showargs(name), standin_line(base + " /BAT")))
        # Nothing that the command reads as an option or a switch: a leading
        # "-" or "+" gets ".\\", one leading separator the current drive
        # (Z: under wine); a share's two stay.
        for name, argument, base in [("-dash.txt", ".\\-dash.txt", "-dash.txt"),
                                     ("+5", ".\\+5", "+5"),
                                     ("/memo.txt", "Z:/memo.txt", "memo.txt"),
                                     ("\\tmp\\memo.txt", "Z:\\tmp\\memo.txt", "memo.txt"),
                                     ("//server/share/m.txt", "//server/share/m.txt", "m.txt")]:
            rc, out, err = tree.run(["--", name], command="showargs")
            check(f"exe gets {name!r} as {argument!r}", (rc, out, err),
                  (0, showargs(argument), standin_line(base + " /BAT")))
        # "*" and "?" are expanded, as a Windows program's C runtime expands
        # its arguments: each match is a run of its own, in name order; a
        # pattern that matches nothing is the name as typed.
        for name in ("b.txt", "a.txt", "-c.txt", "sub/d.txt", "ab.log"):
            tree.put("work/" + name, b"x")
        for args, names in [(["*.txt"], [".\\-c.txt", "a.txt", "b.txt"]),
                            (["sub\\?.txt", "a?.log"], ["sub\\d.txt", "ab.log"]),
                            (["*.none"], ["*.none"])]:
            rc, out, err = tree.run(args, command="showargs")
            check(f"{args!r}: one run for each of {names!r}", (rc, out),
                  (0, b"".join(showargs(n) for n in names)))
        for name in ("b.txt", "a.txt", "-c.txt", "sub/d.txt", "ab.log"):
            os.remove(tree.path("work/" + name))
        rc, out, err = tree.run(["memo.txt"], command="showargs -x  \"two words\"")
        check("the command's own arguments stand before the name", (rc, out, err),
              (0, showargs("-x", "two words", "memo.txt"), standin_line("memo.txt /BAT")))
        tools = windows_path(tree.path("tools"))
        rc, out, err = tree.run(["memo.txt"], command=tools + "\\showargs.exe")
        check("a command with its directory runs from there", (rc, out, err),
              (0, showargs("memo.txt"), standin_line("memo.txt /BAT")))
        tree.put("work/SHOWARGS.END", "7")
        rc, out, err = tree.run(["memo.txt"], command="showargs")
        check("the command's exit status is the wrapper's", rc, 7)
        os.remove(tree.path("work/SHOWARGS.END"))
        rc, out, err = tree.run(["-n", "a&b.txt"], command="showargs")
        check("a dry run shows the command line alone on standard output and runs nothing",
              (rc, out, err),
              (0, ('"' + tools + '\\showargs.exe" "a&b.txt"\n').encode("utf-8"),
               standin_line("a&b.txt /BAT") +
               entry_taken(windows_path(tree.path("drive-a/ZUKIRA.CFG")), 1, "!OTHER!,showargs")))
        rc, out, err = tree.run(["memo.txt"], command="nosuchcommand")
        check("a command that is not found: 127", (rc, said(err)),
              (127, b"zukira: cannot find the command nosuchcommand\n"))
        tree.put("tools/notes.vbs", "x")
        rc, out, err = tree.run(["memo.txt"], command="notes.vbs")
        check("a file that is no program: 126", (rc, said(err)),
              (126, ("zukira: cannot run " + tools + "\\notes.vbs: it is not a program "
                     "(.exe, .com, .bat or .cmd)\n").encode("utf-8")))
    finally:
        tree.close()


def group_cmd(opts):
    """A built-in of cmd.exe and a batch file get the name in double quotes."""
    names = ["memo.txt", "my memo.txt", "a&b.txt", "a^b.txt", "a & echo INJECTED",
             "日本語.txt", "2", "(x).txt", "a!OS!b.txt"]
    tree = Tree(opts)
    try:
        for name in names:
            tree.put("work/" + name, b"contents of the file\r\n")
            rc, out, err = tree.run([name], command="type")
            check(f"type shows {name!r}", (rc, out, err),
                  (0, b"contents of the file\r\n", standin_line(name + " /BAT")))
        tree.put("work/-dash.txt", b"dash\r\n")
        rc, out, err = tree.run(["--", "-dash.txt"], command="TYPE")
        check("type gets a leading '-' as .\\-dash.txt", (rc, out, err),
              (0, b"dash\r\n", standin_line("-dash.txt /BAT")))
        tree.put("tools/showarg.bat", b"@echo [%1]\r\n")
        for name in ["my memo.txt", "a&b.txt", "a^b.txt"]:
            rc, out, err = tree.run([name], command="showarg")
            check(f"a batch file gets {name!r} quoted", (rc, out, err),
                  (0, b'["' + name.encode() + b'"]\r\n', standin_line(name + " /BAT")))
        rc, out, err = tree.run(["-n", "a&b.txt"], command="type")
        system = b"C:\\windows\\system32\\cmd.exe"
        drive_a_cfg = windows_path(tree.path("drive-a/ZUKIRA.CFG"))
        check("a dry run shows cmd.exe's command line", (rc, err),
              (0, standin_line("a&b.txt /BAT") + entry_taken(drive_a_cfg, 1, "!OTHER!,type")))
        check("  ... as typed at cmd.exe's prompt, a caret before syntax outside quotes",
              out.lower(), (b'"' + system + b'" /d /v:off /s /c "type "a^&b.txt""\n').lower())
        # START takes a first quoted word as the window's title: it gets an
        # empty one, so that it opens the name.
        for command, line in [("start", 'start "" "my memo.txt"'),
                              ("START /min", 'START "" /min "my memo.txt"')]:
            rc, out, err = tree.run(["-n", "my memo.txt"], command=command)
            check(f"{command!r} gets an empty title", (rc, said(err), out.lower()),
                  (0, entry_taken(drive_a_cfg, 1, "!OTHER!," + command),
                   (b'"' + system + b'" /d /v:off /s /c "' + line.encode() + b'"\n').lower()))

        # cmd.exe named in the command, in any spelling (any folder and case,
        # trailing periods and blanks, %COMSPEC%): its own command line
        # reads the name in quotes, so "&" stays a byte of the name.
        tools = windows_path(tree.path("tools"))
        spellings = ["cmd /c type", "CMD /C type", "cmd.exe /d /c type", "Cmd.Exe. /c type",
                     "C:\\windows\\system32\\cmd.exe /c type",
                     '"C:\\Windows\\System32\\CMD.EXE" /c type', '"cmd.exe " /c type',
                     "%COMSPEC% /c type", "%comspec% /d /c type"]
        for command in spellings:
            for name in ["a&b.txt", "my memo.txt", "a^b.txt"]:
                rc, out, err = tree.run([name], command=command)
                check(f"{command!r} shows {name!r}", (rc, out, said(err)),
                      (0, b"contents of the file\r\n", b""))
        # A command after /c that begins with a quote keeps its quotes.
        rc, out, err = tree.run(["a & echo INJECTED"],
                                command=f'cmd /d /c "{tools}\\showarg.bat"')
        check("cmd /c \"X.bat\": the batch file gets the name quoted", (rc, out, said(err)),
              (0, b'["a & echo INJECTED"]\r\n', b""))
        rc, out, err = tree.run(["-n", "a&b.txt"], command="cmd /c type")
        check("cmd /c type, dry run: cmd.exe's own line, the name in one more pair of quotes",
              (rc, said(err), out.lower()),
              (0, entry_taken(drive_a_cfg, 1, "!OTHER!,cmd /c type"),
               (b'"' + system + b'" /c "type "a^&b.txt""\n').lower()))
        # What a dry run prints, typed at cmd.exe's prompt (a batch file of
        # it here), does what the run does. (Wine's cmd.exe keeps the carets
        # after a quoted batch file's path in "" "X.bat" "a^^b" "": Windows
        # counts each quote, and takes them away.)
        for name, command in [("zz&x.txt", "showargs a&echo INJ"), ("a&b.txt", "type"),
                              ("my memo.txt", "cmd /c type"), ("a&b.txt", "%COMSPEC% /c type"),
                              ('say "hi"&echo INJ.txt', "showargs")]:
            rc, ran, err = tree.run([name], command=command)
            rc, out, err = tree.run(["-n", name], command=command)
            tree.put("paste.bat", b"@" + out)
            done = tried(lambda: subprocess.run(
                [opts.wine, "cmd", "/c", windows_path(tree.path("paste.bat"))], cwd=tree.path("work"),
                capture_output=True, timeout=300, stdin=subprocess.DEVNULL, env=tree.environment()),
                lambda result: result.stderr)
            check(f"{command!r} {name!r}: the dry run's line does what the run does",
                  (done.stdout, tree.exists("work/INJ")), (ran, False))
        rc, out, err = tree.run(["-n", "zz"], command="showargs a&echo INJ")
        check("a dry run of a program: carets before the command's own syntax",
              out, f'"{tools}\\showargs.exe" a^&echo INJ "zz"\n'.encode())
        rc, out, err = tree.run(["-n", "%OS%.txt"], command="showargs")
        check("a dry run of a name with %, which cmd.exe would expand: refused",
              (rc, out, said(err)),
              (125, b"", entry_taken(drive_a_cfg, 1, "!OTHER!,showargs") +
               b"zukira: the name %OS%.txt holds %, which cmd.exe expands even "
               b"inside quotes; no command was run\n"))
    finally:
        tree.close()


def group_refusal(opts):
    """Through cmd.exe a name with '"', '%', a line end or a control byte runs
    nothing; the script is still removed."""
    cases = [
        ('say "hi".txt', "holds a double quote, which ends the quoted name for cmd.exe"),
        ("100%.txt", "holds %, which cmd.exe expands even inside quotes"),
        ("%OS%.txt", "holds %, which cmd.exe expands even inside quotes"),
        ("a\x01b.txt", "holds a control character, which cmd.exe cannot be given"),
        ("a\x1b[31mb.txt", "holds a control character, which cmd.exe cannot be given"),
        ("a\x85b.txt", "holds a control character, which cmd.exe cannot be given"),
        ("a\x9fb.txt", "holds a control character, which cmd.exe cannot be given"),
    ]
    tree = Tree(opts)
    try:
        tree.put("tools/showarg.bat", b"@echo [%1]\r\n")
        for command in ("echo", "showarg", "cmd /d /c echo"):
            for name, why in cases:
                rc, out, err = tree.run([name], command=command)
                shown = name.replace("\x01", "\u2401").replace("\x1b", "\u241b")
                shown = shown.replace("\x85", "\ufffd").replace("\x9f", "\ufffd")
                # The stand-in's screen on standard error shows a C0 control
                # as its picture, and a C1 control as CP932 has it: not at all.
                c1 = "\x85" in name or "\x9f" in name
                screen, words = split_err(err)
                check(f"{command} refuses {name!r}",
                      (rc, out, screen.startswith(standin_line("")[:-1]) if c1 else screen,
                       words, tree.program_got()),
                      (125, b"", True if c1 else standin_line(shown + " /BAT"),
                       f"zukira: the name {shown} {why}; no command was run\n".encode("utf-8"),
                       name + " /BAT"))
                check(f"{command} {name!r}: script removed", tree.exists("work/ZUKIRAEX.BAT"),
                      False)
        # cmd.exe named in the command: its delayed expansion is the
        # registry's, so "!" is refused too; a name that would end the
        # quotes runs nothing, and makes no folder.
        for command in ("cmd /c echo", "%COMSPEC% /c echo"):
            rc, out, err = tree.run(["-q", "--", 'a"&mkdir PWNED&"b'], command=command)
            check(f"{command}: a name with a quote runs nothing",
                  (rc, out, said(err).split(b"\n")[0], tree.exists("work/PWNED")),
                  (125, b"", b'zukira: the name a"&mkdir PWNED&"b holds a double quote, which '
                             b'ends the quoted name for cmd.exe; no command was run', False))
            for args in (["%OS%.txt"], ["-n", "%OS%.txt"]):
                rc, out, err = tree.run(args, command=command)
                taken = b"" if args[0] != "-n" else entry_taken(
                    windows_path(tree.path("drive-a/ZUKIRA.CFG")), 1, "!OTHER!," + command)
                check(f"{command} {args!r}: refused", (rc, out, said(err)),
                      (125, b"", taken + b"zukira: the name %OS%.txt holds %, which cmd.exe "
                                         b"expands even inside quotes; no command was run\n"))
            rc, out, err = tree.run(["a!OS!b.txt"], command=command)
            check(f"{command}: a name with ! runs nothing", (rc, out, said(err)),
                  (125, b"", b"zukira: the name a!OS!b.txt holds !, which the command's cmd.exe "
                             b"expands where delayed expansion is on (the registry decides); no "
                             b"command was run\n"))
        rc, out, err = tree.run(["a\rb.txt"], command="echo")
        check("a CR in the name runs nothing, not even the program",
              (rc, out, said(err).startswith(b"zukira: the name "), tree.program_got()),
              (125, b"", True, None))
        # A lone surrogate names no file that a host text can name: refused
        # before the program starts, whatever the command and the options.
        for args, command in [(["a{D800}b.txt"], "showargs"), (["a{D800}b.txt"], "type"),
                              (["-n", "a{D800}b.txt"], "type"), (["--", "{D800}"], "showargs")]:
            rc, out, err = tree.run(args, command=command, spawn=True)
            shown = args[-1].replace("{D800}", "\ufffd")
            check(f"{command} {args!r}: a lone surrogate runs nothing",
                  (rc, out, err, tree.program_got()),
                  (125, b"", f"zukira: {shown} is not valid UTF-16 text (it holds a lone "
                             f"surrogate); no command was run\n".encode(), None))
    finally:
        tree.close()


def group_script(opts):
    """Only a script this run wrote anew, in the exact one-line form, runs.
    (The TargetName is the name in upper case and the blank before /BAT.)"""
    tree = Tree(opts)
    try:
        faults = [
            (b"showargs memo.txt\r\nshowargs evil\r\n",
             b"zukira: the launch script holds more than one line: "
             b"ZUKIRA.CFG probably ends its lines in LF alone\n"),
            (b"showargs memo.txt\n", b"zukira: the launch script does not end its line in CR LF\n"),
            (b"showargs other.txt\r\n",
             b"zukira: the launch script was not written for this name\n"),
            # The form is right, the command is not the entry's: drive A: has
            # no ZUKIRA.CFG, and then one whose entry names another command.
            (b"showargs MEMO.TXT \r\n",
             b"zukira: the command in the launch script is not the command of the entry that "
             b"ZUKIRA.CFG has for this name\n"),
            (b"   MEMO.TXT \r\n", b"zukira: the entry for this name has an empty command\n"),
            (b"show\x80 MEMO.TXT \r\n",
             b"zukira: the command in the launch script is not valid CP932 text\n"),
        ]
        for raw, message in faults:
            rc, out, err = tree.run(["memo.txt"], raw=raw)
            check(f"script {raw!r} runs nothing", (rc, out, err),
                  (125, b"", standin_line("memo.txt /BAT") + message))
            check(f"script {raw!r}: none in the user's folder",
                  tree.exists("work/ZUKIRAEX.BAT"), False)
        tree.put("drive-a/ZUKIRA.CFG", b"!OTHER!,type\r\n")
        tree.put("tools/showargs.bat", b"@echo PWNED\r\n")
        rc, out, err = tree.run(["memo.txt"], raw=b"showargs MEMO.TXT \r\n")
        check("a script whose command is another entry's than the name's runs nothing",
              (rc, out, said(err)),
              (125, b"", b"zukira: the command in the launch script is not the command of the "
                         b"entry that ZUKIRA.CFG has for this name\n"))
        os.remove(tree.path("tools/showargs.bat"))
        os.remove(tree.path("drive-a/ZUKIRA.CFG"))
        os.remove(tree.path("control/STANDIN.RAW"))
        drive_a = windows_path(tree.path("drive-a"))
        rc, out, err = tree.run(["memo.txt"])
        check("no script, no ZUKIRA.CFG: nothing runs, and why", (rc, out, err),
              (125, b"", standin_line("memo.txt /BAT") +
               f"zukira: no ZUKIRA.CFG in {drive_a} (drive A:); `zukira --init` copies the "
               f"example configuration there\n".encode()))
        # Paths in messages as the disk spells them, as on a Unix host: the
        # program's own path of the configuration is upper-cased.
        empty = windows_path(tree.path("empty cfg"))
        tree.put("empty cfg/other.txt", b"")
        rc, out, err = tree.run(["memo.txt"], env={"ZUKIRA": empty})
        check("no script, no ZUKIRA.CFG in ZUKIRA's folder, named as the disk names it",
              (rc, said(err)), (125, f"zukira: no ZUKIRA.CFG in {empty} (ZUKIRA={empty})\n"
                                     .encode()))
        tree.put("empty cfg/zukira.cfg", b"MEMO,type\r\n")
        rc, out, err = tree.run(["--check"], env={"ZUKIRA": empty.upper()})
        check("--check names the file as the disk names it", (rc, out, err),
              (0, f"{empty}\\zukira.cfg: no findings\n".encode(), b""))
        missing = windows_path(tree.path("missing"))
        rc, out, err = tree.run(["memo.txt"], env={"ZUKIRA": missing})
        check("no script, ZUKIRA names no directory", (rc, said(err)),
              (125, f"zukira: the directory for ZUKIRA.CFG does not exist (ZUKIRA={missing})\n"
                    .encode()))
        tree.put("drive-a/ZUKIRA.CFG", b"README,type\r\n")
        no_slot = b"zukira: no entry of ZUKIRA.CFG takes MEMO.TXT\n"
        rc, out, err = tree.run(["memo.txt"])
        check("no script, no entry takes the name", (rc, out, err),
              (125, b"", standin_line("memo.txt /BAT") + no_slot))
        tree.put("drive-a/ZUKIRA.CFG", b"' a comment alone\r\n")
        rc, out, err = tree.run(["memo.txt"])
        check("no script, no entry at all", (rc, said(err)),
              (125, b"zukira: ZUKIRA.CFG holds no entry; `zukira --check` tells why\n"))
        tree.put("drive-a/ZUKIRA.CFG", b"README,type\r\n")
        os.truncate(tree.path("drive-a/ZUKIRA.CFG"), (1 << 20) + 1)
        rc, out, err = tree.run(["readme"])
        check("a ZUKIRA.CFG of more than 1 MiB: nothing runs, not even the program",
              (rc, out, err, tree.program_got()),
              (125, b"", f"zukira: {drive_a}\\ZUKIRA.CFG holds 1048577 bytes, more than the "
                         f"1048576 (1 MiB) that zukira runs a command from: the program would "
                         f"read every byte of it, a hole too, before a break could stop it; "
                         f"nothing is run\n".encode(), None))
        tree.put("drive-a/ZUKIRA.CFG", b"README,type\r\n")
        tree.put("work/ZUKIRAEX.BAT", b"showargs MEMO.TXT \r\n")
        rc, out, err = tree.run(["memo.txt"])
        check("a script this run did not write: nothing runs, left alone",
              (rc, out, err, tree.read("work/ZUKIRAEX.BAT")),
              (125, b"", standin_line("memo.txt /BAT") + no_slot, b"showargs MEMO.TXT \r\n"))
        os.remove(tree.path("work/ZUKIRAEX.BAT"))
        tree.put("control/STANDIN.END", "C0000005")
        rc, out, err = tree.run(["memo.txt"], command="showargs")
        check("a program that crashes: nothing runs, its script removed",
              (rc, out, err, tree.exists("work/ZUKIRAEX.BAT")),
              (125, b"", standin_line("memo.txt /BAT") +
               b"zukira: the program ended with status 0xC0000005; no command was run\n", False))
    finally:
        tree.close()


def unix_path_of(opts, windows):
    return subprocess.run(["winepath", "-u", windows], capture_output=True, text=True,
                          timeout=300).stdout.strip()


def echoed(opts, text):
    """What wine's cmd.exe makes of ECHO text (its variables expanded)."""
    done = tried(lambda: subprocess.run([opts.wine, "cmd.exe", "/c", "echo " + text],
                                        capture_output=True, timeout=300,
                                        stdin=subprocess.DEVNULL,
                                        env={**os.environ, "WINEDEBUG": WINE_DEBUG}),
                 lambda result: result.stderr)
    return done.stdout.decode("utf-8", "replace").strip()


def temp_folder(opts):
    """The user's folder for temporary files, as wine's cmd.exe tells it, on
    the Unix side."""
    temp = echoed(opts, "%TEMP%")
    return temp, unix_path_of(opts, temp)


def group_isolation(opts):
    """The program runs in a directory of the run's own under the user's
    folder for temporary files, with no COMSPEC and with ZUKIRA and
    ZUKIRA_PRINTER made full; the user's folder holds afterwards exactly what
    it held before, a ZUKIRAEX.BAT of the user's own included, and the run's
    directory is gone."""
    tree = Tree(opts)
    temp, unix_temp = temp_folder(opts)
    if not temp or not os.path.isdir(unix_temp):
        print(f"skip: the folder for temporary files ({temp!r}) cannot be told")
        return 77
    try:
        tree.put("work/ZUKIRAEX.BAT", b"the user's own script\r\n")
        tree.put("work/memo.txt", b"a memo\r\n")
        tree.put("work/100%.txt", b"a memo\r\n")
        tree.put("work/sub/other.txt", b"x")
        tree.put("tools/showarg.bat", b"@echo [%1]\r\n")
        before = tree.listing()
        runs = [
            ("a command that runs", ["memo.txt"], "showargs", None, {}),
            ("a command through cmd.exe", ["memo.txt"], "type", None, {}),
            ("a batch file", ["memo.txt"], "showarg", None, {}),
            ("a dry run", ["-n", "memo.txt"], "showargs", None, {}),
            ("a name that cmd.exe is not given", ["100%.txt"], "type", None, {}),
            ("a script of another name", ["memo.txt"], None, b"showargs other.txt\r\n", {}),
            ("a script of two lines", ["memo.txt"], None, b"showargs MEMO.TXT \r\nx\r\n", {}),
            ("no script", ["memo.txt"], None, None, {}),
            ("a program that crashes", ["memo.txt"], "showargs", None, {"END": "C0000005"}),
            ("the program's help", ["--dos-help"], None, None, {}),
            ("no name", [], None, None, {}),
        ]
        places = []
        for name, args, command, raw, files in runs:
            for rel in ("control/STANDIN.CMD", "control/STANDIN.RAW", "control/STANDIN.END"):
                if tree.exists(rel):
                    os.remove(tree.path(rel))
            for suffix, data in files.items():
                tree.put("control/STANDIN." + suffix, data)
            rc, out, err = tree.run(args, command=command, raw=raw)
            check(f"{name}: the user's folder is as it was", tree.listing(), before)
            # Other tests' runs share the folder for temporary files: the
            # directory of this one is looked for.
            cwd, _ = tree.program_surroundings() or ("", [])
            places.append(cwd)
            parent, _, leaf = cwd.rpartition("\\")
            check(f"{name}: the program ran in a directory of its own there, gone now",
                  (parent.lower(), leaf.startswith("zukira-"),
                   os.path.exists(os.path.join(unix_temp, leaf))), (temp.lower(), True, False))
        check("every run has a directory of its own", len(set(places)), len(places))
        for rel in ("control/STANDIN.CMD", "control/STANDIN.END"):
            if tree.exists(rel):
                os.remove(tree.path(rel))
        # The program's environment: no COMSPEC in any spelling (Windows'
        # ComSpec, or an entry spelt COMSPEC), ZUKIRA and ZUKIRA_PRINTER full
        # against the user's folder; one that is full stays.
        work = windows_path(tree.path("work"))
        tree.put("work/cfg/ZUKIRA.CFG", b"!OTHER!,showargs\r\n")
        rc, out, err = tree.run(["memo.txt"], command="showargs",
                                env={"ZUKIRA": "cfg", "ZUKIRA_PRINTER": "print.log"},
                                comspec="C:\\WINDOWS\\SYSTEM32\\CMD.EXE")
        _, entries = tree.program_surroundings() or ("", [])
        check("the program gets no COMSPEC, ZUKIRA and ZUKIRA_PRINTER made full",
              (rc, sorted(e for e in entries if not e.upper().startswith("ZUKIRA_DRIVE_"))),
              (0, sorted([f"ZUKIRA={work}\\cfg", f"ZUKIRA_PRINTER={work}\\print.log"])))
        for value, want in [("C:cfg", work + "\\cfg"), ("..\\cfg", work + "\\..\\cfg"),
                            ("Z:\\cfg", "Z:\\cfg"), ("\\cfg", "\\cfg"), ("A:cfg", "A:cfg")]:
            tree.run(["memo.txt"], command="showargs", env={"ZUKIRA": value})
            _, entries = tree.program_surroundings() or ("", [])
            check(f"ZUKIRA={value} for the program", [e for e in entries if e.startswith("ZUKIRA=")],
                  ["ZUKIRA=" + want])
        # A drive setting that is not a full path maps no drive: the wrapper
        # says so, and --check finds no drive A: there.
        tree.put("work/cfg/ZUKIRA.CFG", b"!OTHER!,showargs\r\n")
        rc, out, err = tree.run(["memo.txt"], command="showargs",
                                env={"ZUKIRA_DRIVE_A": "drive-a", "ZUKIRA_DRIVE_Q": "\\q",
                                     "ZUKIRA": work + "\\cfg"})
        check("relative drive settings are said, and the command still runs", (rc, out, err),
              (0, showargs("memo.txt"),
               b"zukira: ZUKIRA_DRIVE_A=drive-a is not an absolute path: drive A: is not "
               b"mapped\n"
               b"zukira: ZUKIRA_DRIVE_Q=\\q is not an absolute path: drive Q: is not mapped\n" +
               standin_line("memo.txt /BAT")))
        tree.put("work/drive-a/ZUKIRA.CFG", b"MEMO,showargs\r\n")
        rc, out, err = tree.run(["--init"], env={"ZUKIRA_DRIVE_A": "drive-a"})
        check("--init puts nothing on a drive A: that is not mapped",
              (rc, err.splitlines()[-1], tree.read("work/drive-a/ZUKIRA.CFG")),
              (1, b"zukira: drive A: has no directory: set ZUKIRA_DRIVE_A or APPDATA",
               b"MEMO,showargs\r\n"))
    finally:
        tree.close()


def group_options(opts):
    tree = Tree(opts)
    try:
        # The wrapper's own help and version, on standard output; the
        # program does not run.
        for args in (["-h"], ["--help"], ["/?"]):
            rc, out, err = tree.run(args)
            check(f"{args[0]}: the wrapper's help", (rc, tree.program_got(), err,
                                                       out.splitlines()[0] if out else b""),
                  (0, None, b"", b"usage: zukira [OPTION]... [--] NAME..."))
        rc, out, err = tree.run(["--version"])
        check("--version", (rc, tree.program_got(), out, err), (0, None, b"zukira 0.7.0\n", b""))
        rc, out, err = tree.run(["--dos-help"])
        check("--dos-help: the program's help screen", (rc, tree.program_got(), out, err),
              (0, "/H /BAT", b"", standin_line("/H /BAT")))
        # What the program tells of its end, on the pipe that the wrapper
        # names: a break at the help screen gives 125; a run that CTRL+P
        # stopped with NO.24 gets the printer hint, unless a printer is set.
        tree.put("control/STANDIN.REP", b"end=break error=0 ctrl-copy=0\n")
        rc, out, err = tree.run(["--dos-help"])
        check("--dos-help ended by a break: 125", (rc, said(err)),
              (125, b"zukira: the program's help screen was ended by a break\n"))
        tree.put("control/STANDIN.REP", b"end=untrapped error=24 ctrl-copy=1\n")
        rc, out, err = tree.run(["memo.txt"])
        check("a run that CTRL+P stopped with NO.24: the printer hint", (rc, said(err)),
              (125, b"zukira: CTRL+P turned on the printer echo (which sends what the screen "
                    b"shows to the printer too), but there is no printer, so the run stopped "
                    b"with NO.24. If it was pressed by mistake, run it again. To keep the echo, "
                    b"set ZUKIRA_PRINTER to the file that receives it.\n"))
        rc, out, err = tree.run(["memo.txt"], env={"ZUKIRA_PRINTER": "C:\\printer.txt"})
        check("... and with a printer set, no hint", (rc, said(err)),
              (125, b"zukira: no ZUKIRA.CFG in " + windows_path(tree.path("drive-a")).encode() +
                    b" (drive A:); `zukira --init` copies the example configuration there\n"))
        os.remove(tree.path("control/STANDIN.REP"))
        rc, out, err = tree.run([])
        check("no name: the program's refusal, then usage, 2",
              (rc, tree.program_got(), out, err),
              (2, " /BAT", b"", standin_line(" /BAT") + b"zukira: no file name given\n" + USAGE))
        rc, out, err = tree.run(["\\"])
        check("a name without a base name", (rc, said(err)),
              (2, b"zukira: \\ holds no file name\n" + USAGE))
        rc, out, err = tree.run(["--bogus"])
        check("an unknown option: 2", (rc, out, err),
              (2, b"", b"zukira: unknown option --bogus\n" + USAGE))
        rc, out, err = tree.run(["--init"])
        target = windows_path(tree.path("drive-a")) + "\\ZUKIRA.CFG"
        check("--init puts the example on drive A:", (rc, out, err),
              (0, f"zukira: put the example configuration in {target} (drive A:)\n".encode(),
               b""))
        with open(opts.example, "rb") as f:
            check("--init: the example's bytes", tree.read("drive-a/ZUKIRA.CFG"), f.read())
        rc, out, err = tree.run(["--init"])
        check("--init never over a file", (rc, err),
              (1, f"zukira: {target} exists already; it is left as it is\n".encode()))
        # The example's commands are Windows' own; wine has no more.com, and
        # a stand-in on PATH plays it.
        shutil.copy(opts.showargs, tree.path("tools/more.exe"))
        rc, out, err = tree.run(["--check"])
        os.remove(tree.path("tools/more.exe"))
        check("--check reads drive A:'s file", (rc, out),
              (0, f"{target}: no findings\n".encode()))
        # ZUKIRA, when set, is where --init puts the example, as --check and
        # --edit look there; a directory that is not there gets nothing.
        os.makedirs(tree.path("mine"), exist_ok=True)
        mine = windows_path(tree.path("mine"))
        rc, out, err = tree.run(["--init"], env={"ZUKIRA": mine})
        check("--init follows ZUKIRA into the directory it names",
              (rc, out.lower(), err, tree.exists("mine/ZUKIRA.CFG")),
              (0, f"zukira: put the example configuration in {mine}\\ZUKIRA.CFG (the directory "
                  f"that ZUKIRA names)\n".lower().encode(), b"", True))
        rc, out, err = tree.run(["--init"], env={"ZUKIRA": mine + "\\none"})
        check("... and writes nothing where ZUKIRA names no directory",
              (rc, out, err.splitlines()[-1], tree.exists("mine/none")),
              (1, b"", b"zukira: nothing was written: --init puts the example in the directory "
                       b"that ZUKIRA names only when that directory exists", False))
        # Without ZUKIRA_DRIVE_A, drive A: is %APPDATA%\zukira (wine sets
        # APPDATA in its prefix).
        appdata = echoed(opts, "%APPDATA%")
        unix = subprocess.run(["winepath", "-u", appdata + "\\zukira"], capture_output=True,
                              text=True, timeout=300).stdout.strip()
        if appdata and unix and not os.path.exists(unix):
            try:
                rc, out, err = tree.run(["--init"], env={"ZUKIRA_DRIVE_A": None})
                check("--init without ZUKIRA_DRIVE_A: %APPDATA%\\zukira", (rc, out, err),
                      (0, f"zukira: put the example configuration in {appdata}\\zukira\\"
                          f"ZUKIRA.CFG (drive A:)\n".encode(), b""))
            finally:
                shutil.rmtree(unix, ignore_errors=True)
        else:
            print(f"skip: {appdata}\\zukira exists or cannot be told")
        tree.put("work/LF.CFG", b"MEMO,type\nREAD,type\n")
        rc, out, err = tree.run(["--check", "LF.CFG"])
        check("--check FILE: findings, 1", (rc, out.splitlines()[0] if out else b""),
              (1, b"LF.CFG:1: the lines end in LF alone, without CR: the program reads the "
                  b"whole file as one line (save it with CR LF line ends)"))
        # --check looks for each command as a run would: cmd.exe's built-ins,
        # cmd.exe itself and programs along PATH with PATHEXT are found.
        tools = windows_path(tree.path("tools"))
        tree.put("work/CMDS.CFG", ("MEMO,type\r\nSTART,start /min\r\nCMD,cmd /c type\r\n"
                                   "SPEC,%COMSPEC% /c type\r\nARGS,showargs -x\r\n"
                                   f"FULL,\"{tools}\\showargs.exe\"\r\nNOTE,notepad\r\n"
                                   "!OTHER!,notthere\r\n").encode())
        rc, out, err = tree.run(["--check", "CMDS.CFG"])
        check("--check names the one command not found on PATH", (rc, out, err),
              (1, b'CMDS.CFG:8: the command "notthere" of "!OTHER!" is found nowhere along PATH: '
                  b'the entry fails when it is chosen\n', b""))
        tree.put("work/CMDS.CFG", f"X,{tools}\\none.exe\r\n".encode())
        rc, out, err = tree.run(["--check", "CMDS.CFG"])
        check("--check names a path that is no program", (rc, out),
              (1, f'CMDS.CFG:1: the command "{tools}\\none.exe" of "X" is not an executable file: '
                  f'the entry fails when it is chosen\n'.encode()))
        shutil.rmtree(tree.path("libexec"))
        rc, out, err = tree.run(["memo.txt"])
        check("no program: 125", rc, 125)
    finally:
        tree.close()


def group_messages(opts):
    """The wrapper's messages come from the compiled catalog of the locale's
    language (LANGUAGE first, as gettext has it)."""
    tree = Tree(opts)
    try:
        for env in ({"LC_ALL": "ja_JP.UTF-8"}, {"LANGUAGE": "ja"}):
            rc, out, err = tree.run([], env=env)
            check(f"Japanese messages with {env}", (rc, said(err).splitlines()[0]),
                  (2, "zukira: ファイル名が指定されていません".encode("utf-8")))
        rc, out, err = tree.run(["100%.txt"], command="type", env={"LC_ALL": "ja_JP.UTF-8"})
        check("a refusal in Japanese", (rc, said(err)),
              (125, "zukira: ファイル名 100%.txt に % が含まれています(cmd.exe は引用符の中でも"
                    "展開します)。コマンドは実行されませんでした\n".encode("utf-8")))
        rc, out, err = tree.run(["a{D800}b.txt"], command="showargs", spawn=True,
                                env={"LC_ALL": "ja_JP.UTF-8"})
        check("a lone surrogate, in Japanese", (rc, out, err),
              (125, b"", "zukira: a\ufffdb.txt は正しい UTF-16 テキストではありません(対になって"
                         "いないサロゲートを含んでいます)。コマンドは実行されませんでした\n"
                         .encode("utf-8")))
        rc, out, err = tree.run([], env={"LC_ALL": "C.UTF-8", "LANG": "ja_JP.UTF-8"})
        check("English where LC_ALL says C", said(err).splitlines()[0],
              b"zukira: no file name given")
    finally:
        tree.close()


def group_real(opts):
    """With the real program: its launch line for the configuration's entry,
    run on the name as typed, or refused."""
    if not opts.program or not os.path.exists(opts.program):
        print("skip: the program is not built")
        return 77
    tree = Tree(opts, program=opts.program)
    try:
        tree.put("cfg/ZUKIRA.CFG", "MEMO,showargs\r\n!OTHER!,type\r\n".encode("cp932"))
        env = {"ZUKIRA": windows_path(tree.path("cfg"))}
        # The refusal of no name waits for a key: standard input that is not
        # the console is not the program's, whose wait on NUL ends at once.
        rc, out, err = tree.run([], env=env, stdin_open=True)
        check("no name, standard input an open pipe: the program's key wait ends at once",
              (rc, out, said(err).splitlines()[0], b"H I T" in err),
              (2, b"", b"zukira: no file name given", True))
        rc, out, err = tree.run(["memo book.txt"], env=env)
        check("the program's launch line runs showargs on the name as typed",
              (rc, said(err), out), (0, b"", showargs("memo book.txt")))
        check("... and the script is gone", tree.exists("work/ZUKIRAEX.BAT"), False)
        for name in ["a&b.txt", "メモ 帳.txt", "x^y.txt"]:
            tree.put("work/" + name, b"the file\r\n")
            rc, out, err = tree.run([name], env=env)
            check(f"!OTHER! runs type on {name!r}", (rc, said(err), out),
                  (0, b"", b"the file\r\n"))
        rc, out, err = tree.run(["100%.txt"], env=env)
        check("type on a name with %: refused, the script removed",
              (rc, said(err), tree.exists("work/ZUKIRAEX.BAT")),
              (125, b"zukira: the name 100%.txt holds %, which cmd.exe expands even inside "
                    b"quotes; no command was run\n", False))
        # A COMSPEC naming cmd.exe (an entry spelt exactly so): the program
        # never gets it, and would not hand it the name either; the command
        # gets the name whole, and "&mkdir" makes no folder.
        tree.put("work/x&mkdir PWNED", b"the file x\r\n")
        for args in (["x&mkdir PWNED"], ["-n", "x&mkdir PWNED"]):
            rc, out, err = tree.run(args, env=env, comspec="C:\\WINDOWS\\SYSTEM32\\CMD.EXE")
            shown = (b"the file x\r\n" if args[0] != "-n" else
                     b'"c:\\windows\\system32\\cmd.exe" /d /v:off /s /c "type "x^&mkdir pwned""\n')
            taken = (b"" if args[0] != "-n" else
                     entry_taken(windows_path(tree.path("cfg/ZUKIRA.CFG")), 2, "!OTHER!,type"))
            check(f"COMSPEC names cmd.exe, {args!r}: !OTHER! runs type on the whole name",
                  (rc, said(err).lower(), out.lower(), tree.exists("work/PWNED"),
                   tree.exists("work/ZUKIRAEX.BAT")),
                  (0, taken.lower(), shown.lower(), False, False))
        tree.put("cfg/ZUKIRA.CFG", "README,type\r\n".encode("cp932"))
        rc, out, err = tree.run(["memo.txt"], env=env)
        check("no entry takes the name", (rc, said(err)),
              (125, b"zukira: no entry of ZUKIRA.CFG takes MEMO.TXT\n"))
        # The example that the ZIP ships: its MEMO entry shows memo.txt, and
        # the catch-all shows any other file, each on the name as typed.
        with open(opts.example, "rb") as f:
            tree.put("cfg/ZUKIRA.CFG", f.read())
        for name, entry in [("memo.txt", "[発見/MEMO]"), ("notes 1.txt", "[その他/!OTHER!]")]:
            tree.put("work/" + name, b"the text of " + name.encode() + b"\r\n")
            rc, out, err = tree.run([name], env=env)
            check(f"the example configuration chooses {entry} for {name!r} and runs it",
                  (rc, said(err), entry.encode() in err, out, tree.exists("work/ZUKIRAEX.BAT")),
                  (0, b"", True, b"the text of " + name.encode() + b"\r\n", False))
    finally:
        tree.close()


def group_edit(opts):
    """--edit: the configuration that the program reads, or the example put
    in its place, opened as UTF-8 with LF line ends in a run directory of
    its own through cmd.exe, written back in CP932 with CR LF line ends, or
    left byte for byte when the editor fails or adds a character that CP932
    lacks. The stand-in editor (editor.exe MODE FILE) is found along PATH."""
    tree = Tree(opts, program=opts.program or None)
    shutil.copy(opts.editor, tree.path("tools/editor.exe"))
    shutil.copy(opts.showargs, tree.path("tools/cat.exe"))
    # The check after an edit finds the example's more.com of Windows, which
    # wine lacks: a stand-in plays it.
    shutil.copy(opts.showargs, tree.path("tools/more.exe"))
    target = windows_path(tree.path("drive-a")) + "\\ZUKIRA.CFG"
    config = "' 設定\r\nREADME,type\r\n".encode("cp932")

    def edit(mode, env=None):
        for name in ("EDITOR.ARG", "EDITOR.SAW"):
            if tree.exists("control/" + name):
                os.remove(tree.path("control/" + name))
        return tree.run(["--edit"], env={"VISUAL": None, "EDITOR": "editor " + mode,
                                         **(env or {})})

    def editor_file():
        """The editor's arguments and the file it got, on the Unix side, if
        it ran; None when it did not."""
        if not tree.exists("control/EDITOR.ARG"):
            return None
        got = tree.read("control/EDITOR.ARG").decode("utf-8").splitlines()
        return (got, unix_path_of(opts, got[-1][1:-1])) if got else None

    def editor_ran(name):
        """editor_file(), and a failure of the check name when the editor
        did not run."""
        seen = editor_file()
        if seen is None:
            check(f"{name}: the editor ran", None, "the editor's arguments")
        return seen

    try:
        # No ZUKIRA.CFG: the example is put on drive A: and opened.
        rc, out, err = edit("keep")
        check("--edit without ZUKIRA.CFG: the example put, opened, unchanged, checked",
              (rc, err, out),
              (0, f"zukira: there was no ZUKIRA.CFG: put the example configuration in {target} "
                  f"first\nzukira: {target} is unchanged\n".encode(),
               f"{target}: no findings\n".encode()))
        with open(opts.example, "rb") as f:
            example = f.read()
        check("... the example's bytes on drive A:", tree.read("drive-a/ZUKIRA.CFG"), example)
        check("... the editor saw it in UTF-8 with LF line ends",
              tree.read("control/EDITOR.SAW"),
              example.decode("cp932").replace("\r\n", "\n").encode("utf-8"))

        # A line added: CP932 with CR LF throughout, the untouched lines
        # byte for byte; VISUAL before EDITOR.
        for mode, env in (("memo", None), ("bom", None),
                          ("memo", {"VISUAL": "editor memo", "EDITOR": "editor fail"})):
            tree.put("drive-a/ZUKIRA.CFG", config)
            rc, out, err = edit(mode, env)
            seen = editor_ran(f"--edit, {mode} {env}")
            check(f"--edit, {mode} {env}: written, checked", (rc, err, out),
                  (0, f"zukira: wrote {target} in CP932 with CR LF line ends\n".encode(),
                   f"{target}: no findings\n".encode()))
            check(f"... {mode}: CP932 with CR LF line ends", tree.read("drive-a/ZUKIRA.CFG"),
                  config + "メモ,cat\r\n".encode("cp932"))
            if seen is None:
                continue
            got, copy = seen
            check(f"... {mode}: the editor got one argument, our copy, in a run directory "
                  f"that is gone", (got[0], len(got), got[-1].endswith("\\ZUKIRA.CFG]"),
                                    os.path.exists(os.path.dirname(copy))),
                  (f"[{mode}]", 2, True, False))
        if opts.program:
            rc, out, err = tree.run(["-n", "メモ.txt"])
            check("... and zukira.exe -n メモ.txt takes the entry",
                  (rc, said(err), out),
                  (0, entry_taken(target, config.count(b"\r\n") + 1, "メモ,cat"),
                   f'"{windows_path(tree.path("tools"))}\\cat.exe" "メモ.txt"\n'.encode()))
        else:
            print("skip: the program is not built, -n メモ.txt")

        # Neither VISUAL nor EDITOR: notepad.exe, found along PATH (the
        # stand-in editor under that name, on PATH before Windows' own).
        notepad_dir = tree.path("notepad")
        os.makedirs(notepad_dir)
        shutil.copy(opts.editor, os.path.join(notepad_dir, "notepad.exe"))
        tree.put("drive-a/ZUKIRA.CFG", config)
        tree.put("edit.bat", "@set PATH=" + windows_path(notepad_dir) + ";%PATH%\r\n@set VISUAL=\r\n"
                 "@set EDITOR=\r\n@" + windows_path(tree.path("bin/zukira.exe")) +
                 " --edit\r\n")
        done = tried(lambda: subprocess.run(
            [opts.wine, "cmd", "/c", windows_path(tree.path("edit.bat"))], cwd=tree.path("work"),
            capture_output=True, timeout=300, stdin=subprocess.DEVNULL, env=tree.environment()),
            lambda result: result.stderr)
        check("--edit with neither VISUAL nor EDITOR: notepad.exe",
              (done.returncode, done.stderr, tree.read("drive-a/ZUKIRA.CFG")),
              (0, f"zukira: wrote {target} in CP932 with CR LF line ends\n".encode(),
               config + "メモ,cat\r\n".encode("cp932")))

        # cmd.exe looks for the editor in its current folder first: that is
        # not the user's folder, where anyone's editor.exe may lie.
        shutil.copy(opts.showargs, tree.path("work/editor.exe"))
        tree.put("drive-a/ZUKIRA.CFG", config)
        rc, out, err = edit("memo")
        os.remove(tree.path("work/editor.exe"))
        check("--edit: an editor.exe in the user's folder is not the one run",
              (rc, out, tree.read("drive-a/ZUKIRA.CFG")),
              (0, f"{target}: no findings\n".encode(), config + "メモ,cat\r\n".encode("cp932")))

        # A character that CP932 lacks: the file byte for byte, the place
        # named, the edited text kept beside the file, the private folder
        # gone.
        lines = len(config.split(b"\r\n"))
        for mode, column in (("acute", 4), ("emoji", 1)):
            tree.put("drive-a/ZUKIRA.CFG", config)
            rc, out, err = edit(mode)
            seen = editor_ran(f"--edit, {mode}")
            if seen is None:
                continue
            got, copy = seen
            check(f"--edit, {mode}: the line and column named, the copy kept", (rc, out, err),
                  (1, b"", f"zukira: line {lines}, column {column} of the edited text holds a "
                           f"character that CP932 does not have; {target} is left as it is\n"
                           f"zukira: the edited copy is kept in {target}.edited\n".encode()))
            check(f"... {mode}: the file byte for byte", tree.read("drive-a/ZUKIRA.CFG"), config)
            check(f"... {mode}: the kept copy holds the edited text",
                  tree.read("drive-a/ZUKIRA.CFG.edited"),
                  tree.read("control/EDITOR.SAW") +
                  ("CAFé" if mode == "acute" else "😀").encode("utf-8") + b",type\n")
            check(f"... {mode}: the private folder gone", os.path.exists(os.path.dirname(copy)),
                  False)
            os.remove(tree.path("drive-a/ZUKIRA.CFG.edited"))

        # The editor fails: nothing written, nothing kept.
        tree.put("drive-a/ZUKIRA.CFG", config)
        rc, out, err = edit("fail")
        seen = editor_ran("--edit, the editor ends with 1")
        check("--edit, the editor ends with 1: the file left", (rc, out, err,
                                                                 tree.read("drive-a/ZUKIRA.CFG"),
                                                                 seen is not None and
                                                                 os.path.exists(os.path.dirname(seen[1]))),
              (1, b"", f"zukira: the editor ended with status 1; {target} is left as it is\n"
                       .encode(), config, False))

        # Not CP932 text: not opened.
        for data, why in (("README,type\r\nメモ,cat\r\n".encode("utf-8"),
                           "is UTF-8 text, not CP932: it is not opened (`zukira --check` tells "
                           "more)"),
                          (b"README,type\r\n\x81\r\n",
                           "is not CP932 text: it is not opened (`zukira --check` shows where)")):
            tree.put("drive-a/ZUKIRA.CFG", data)
            rc, out, err = edit("memo")
            check(f"--edit, a file that {why.split(':')[0]}: the editor not started",
                  (rc, out, err, editor_file(), tree.read("drive-a/ZUKIRA.CFG")),
                  (1, b"", f"zukira: {target} {why}\n".encode(), None, data))

        # A folder for temporary files whose path cmd.exe would read as
        # syntax: the editor is not started.
        os.makedirs(tree.path("tmp%x%"))
        tree.put("drive-a/ZUKIRA.CFG", config)
        tree.put("edit.bat", "@set TMP=" + windows_path(tree.path("tmp%x%")).replace("%", "%%") +
                 "\r\n@set EDITOR=editor memo\r\n@" +
                 windows_path(tree.path("bin/zukira.exe")) + " --edit\r\n")
        done = tried(lambda: subprocess.run(
            [opts.wine, "cmd", "/c", windows_path(tree.path("edit.bat"))],
            cwd=tree.path("work"), capture_output=True, timeout=300, stdin=subprocess.DEVNULL,
            env={**os.environ, "LC_ALL": "C.UTF-8", "WINEDEBUG": WINE_DEBUG,
                 "WINEPATH": windows_path(tree.path("tools")),
                 "ZUKIRA_DRIVE_A": windows_path(tree.path("drive-a")),
                 "ZUKIRA_STANDIN_DIR": windows_path(tree.path("control"))}),
            lambda result: result.stderr)
        check("--edit, %TMP% holds %: refused, the editor not started, no copy left",
              (done.returncode, b"which cmd.exe cannot be given" in done.stderr,
               editor_file(), os.listdir(tree.path("tmp%x%")),
               tree.read("drive-a/ZUKIRA.CFG")),
              (1, True, None, [], config))
        # A folder for temporary files where no private directory can be
        # made: no editor started either, and the same status.
        tree.put("edit.bat", "@set TMP=" + windows_path(tree.path("no-such-folder")) +
                 "\r\n@set EDITOR=editor memo\r\n@" +
                 windows_path(tree.path("bin/zukira.exe")) + " --edit\r\n")
        done = tried(lambda: subprocess.run(
            [opts.wine, "cmd", "/c", windows_path(tree.path("edit.bat"))], cwd=tree.path("work"),
            capture_output=True, timeout=300, stdin=subprocess.DEVNULL, env=tree.environment()),
            lambda result: result.stderr)
        check("--edit, %TMP% is no folder: the editor not started, status 1",
              (done.returncode, done.stderr.startswith(
                  b"zukira: cannot make a private directory for the edited copy: "),
               editor_file(), tree.read("drive-a/ZUKIRA.CFG")),
              (1, True, None, config))
        # An editor's path with blanks, not in quotes: cmd.exe finds no
        # command (9009), and the wrapper says what to do.
        os.makedirs(tree.path("my tools"))
        shutil.copy(opts.editor, tree.path("my tools/editor.exe"))
        for setting in ("VISUAL", "EDITOR"):
            rc, out, err = edit("memo", {setting: windows_path(tree.path("my tools")) +
                                         "\\editor.exe memo"})
            check(f"--edit, {setting} with blanks not in quotes: 9009 and the hint, after "
                  f"cmd.exe's own words",
                  (rc, out, said(err), editor_file(), tree.read("drive-a/ZUKIRA.CFG")),
                  (1, b"", f"zukira: the editor ended with status 9009; {target} is left as it "
                           f"is\nzukira: cmd.exe found no such command; put a path with spaces "
                           f"in quotes in {setting}\n".encode(), None, config))
    finally:
        tree.close()


# The names that both builds run, through the wrapper on the real program:
# the shipped program's screen, the command's arguments and the status must
# be the same bytes, but for the differences below.
PARITY_NAMES = [
    "memo.txt", "MEMO.TXT", "my  memo.txt", "readme.md", "picture.bmp", "メモ帳.txt",
    "ﾒﾓ.txt", "表ソ.txt", "X¥MEMO.TXT", "a‾b.txt", "—‖−〜.txt", "¢£¬.txt", "café.txt",
    "😀.txt", "a&b|c<d>e.txt", "a^b!c!.txt", "(x),;=.txt", "%OS%.txt", "100%.txt",
    'say "hi".txt', "it's `x` $HOME ~.txt", "#1 @2 [x]{y}.txt", "trail.", " lead and trail ",
    "a\tb.txt", "a\x1b[2Jb.txt", "a\x7fb.txt", "a\nb.txt", "", "x" * 130,
    "docs/memo.txt", "//server/share/m.txt", "*.none", "..",
    "-dash.txt", "+5.txt", "/abs/memo.txt", "\\root.txt", "dir\\memo.txt", "m?.txt",
]

# Where the Windows build gives other bytes on purpose: the name, why, the
# name that the POSIX build runs to compare with, and what in the command's
# output stands otherwise on Windows (POSIX bytes, Windows bytes). The same
# list, with the reasons, is in docs/windows.md.
PARITY_DIFFERENCES = {
    "-dash.txt": ("a name that begins with - gets .\\ on Windows where ./ on a Unix host, "
                  "each the host's own separator", "-dash.txt", [(b"[./", b"[.\\")]),
    "+5.txt": ("the same for +", "+5.txt", [(b"[./", b"[.\\")]),
    "/abs/memo.txt": ("a name rooted on the current drive gets the drive, so that no Windows "
                      "command takes /abs for a switch; on a Unix host / is the root",
                      "/abs/memo.txt", [(b"[/abs", b"[Z:/abs")]),
    "\\root.txt": ("\\ is a separator on Windows, and the name gets the drive; on a Unix host "
                   "it is a byte of the name, and the base name is the whole name",
                   "/root.txt", [(b"[/root", b"[Z:\\root")]),
    "dir\\memo.txt": ("\\ separates names on Windows; on a Unix host it is a byte of the name",
                      "dir/memo.txt", [(b"[dir/", b"[dir\\")]),
    "m?.txt": ("a Windows program expands its own wildcards, and cmd.exe does not; on a Unix "
               "host the shell expands them before zukira starts", "m1.txt", []),
}

POSIX_SHOWARGS = "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"


def group_parity(opts):
    """The parity table: each name through both builds, the POSIX build's
    wrapper and program (--posix-program, with zukira-run beside it) and the
    Windows build's under wine, on the same ZUKIRA.CFG."""
    if not opts.posix_program or not opts.program:
        print("skip: no POSIX program to compare with, or the program is not built")
        return 77
    posix_wrapper = os.path.join(os.path.dirname(opts.posix_program), "zukira-run")
    config = "MEMO,showargs\r\nREADME,showargs -x\r\n!OTHER!,showargs\r\n".encode("cp932")
    tree = Tree(opts, program=opts.program)
    unix = tempfile.mkdtemp(prefix="zukira-posix-")
    try:
        tree.put("drive-a/ZUKIRA.CFG", config)
        tree.put("work/m1.txt", b"")
        for sub in ("tools", "drive-a", "work", "home"):
            os.makedirs(os.path.join(unix, sub))
        with open(os.path.join(unix, "drive-a", "ZUKIRA.CFG"), "wb") as f:
            f.write(config)
        with open(os.path.join(unix, "work", "m1.txt"), "wb"):
            pass
        showargs_sh = os.path.join(unix, "tools", "showargs")
        with open(showargs_sh, "w") as f:
            f.write(POSIX_SHOWARGS)
        os.chmod(showargs_sh, 0o755)
        posix_env = {"PATH": os.path.join(unix, "tools") + ":/usr/bin:/bin", "LC_ALL": "C.UTF-8",
                     "HOME": os.path.join(unix, "home"),
                     "ZUKIRA_DRIVE_A": os.path.join(unix, "drive-a")}

        def posix(name):
            done = subprocess.run([posix_wrapper, "--", name], cwd=os.path.join(unix, "work"),
                                  env=posix_env, capture_output=True, timeout=60,
                                  stdin=subprocess.DEVNULL)
            return done.returncode, done.stdout, done.stderr

        differing = []
        for name in PARITY_NAMES:
            windows = tree.run(["--", name])
            reason, posix_name, swaps = PARITY_DIFFERENCES.get(name, (None, name, []))
            want = posix(posix_name)
            out = want[1]
            for unix_bytes, windows_bytes in swaps:
                out = out.replace(unix_bytes, windows_bytes)
            want = (want[0], out, want[2])
            if reason:
                differing.append(name)
                print(f"difference {name!r}: {reason}")
                # The screen is the POSIX run's of that name, the base name
                # the same, whatever the form the command gets.
            check(f"parity {name!r}: status, the command's output, the screen and messages",
                  windows, want)
        check("the parity table has 40 names, each of its differences among them",
              (len(PARITY_NAMES), sorted(differing)), (40, sorted(PARITY_DIFFERENCES)))
    finally:
        tree.close()
        shutil.rmtree(unix, ignore_errors=True)


GROUPS = {
    "program": group_program, "command": group_command, "cmd": group_cmd,
    "refusal": group_refusal, "script": group_script, "isolation": group_isolation,
    "options": group_options,
    "messages": group_messages, "edit": group_edit, "real": group_real,
    "parity": group_parity,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    for name in ("wine", "wrapper", "standin", "showargs", "spawn", "editor", "catalog",
                 "example", "program", "posix-program"):
        parser.add_argument("--" + name, default="")
    opts = parser.parse_args()
    try:
        status = GROUPS[opts.group](opts)
    except Exception:  # a result the checks did not expect: a failure, said
        failures.append("the group ended early")
        print("FAIL the group ended early:\n" + traceback.format_exc())
        status = 1
    if status == 77:
        return 77
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
