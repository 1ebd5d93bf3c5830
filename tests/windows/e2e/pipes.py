#!/usr/bin/env python3
"""zukira.exe under wine through pipes, exact bytes.

  pipes.py --wine WINE --program zukira.exe --examples DIR [--posix PROGRAM]

Every case runs in a scratch working directory that holds CFG/ZUKIRA.CFG,
the example configuration, with the key "k" waiting on standard input. Each
case states the bytes of the launch script ZUKIRAEX.BAT that the run leaves
(or that it leaves none) and lines that its output must hold. With --posix
(the native build's program) every case also runs there, in a directory of
its own with the same files, and standard output and the script must be the
same bytes; the few deliberate differences are listed in DIFFERENCES.
"""

import argparse
import os
import subprocess
import sys

from common import (SKIP, Scratch, base_environment, fail, start_wine_server, tried,
                    windows_path)

TIMEOUT = 180  # a cold wine start takes several seconds; a slow machine more


def cp(text):
    return text.encode("cp932")


DISPATCH = cp("実行します>cat MEMO.TXT \r\n")
REFUSAL = cp("！必ず ZUKIRA.BAT から起動してください！\r\n")

# name, arguments, environment ({dir} is the working directory, {win} the
# same on wine's Z: drive, {posix} only on POSIX, {windows} only on wine),
# files besides the example configuration ({name: bytes}, None removes),
# the script left (None: none), lines the output holds.
CASES = [
    ("dispatch", ["MEMO.TXT", "/BAT"], {"ZUKIRA": "CFG"}, {},
     b"cat MEMO.TXT \r\n", [DISPATCH]),
    ("dispatch, one argument", ["MEMO.TXT /BAT"], {"ZUKIRA": "CFG"}, {},
     b"cat MEMO.TXT \r\n", [DISPATCH]),
    ("dispatch, lower case name", ["memo.txt", "/bat"], {"ZUKIRA": "cfg"}, {},
     b"cat MEMO.TXT \r\n", [DISPATCH]),
    ("dispatch, the catch-all", ["PICTURE.BMP", "/BAT"], {"ZUKIRA": "CFG"}, {},
     b"file PICTURE.BMP \r\n", [cp("実行します>file PICTURE.BMP \r\n")]),
    ("dispatch, a Japanese name", ["メモ.TXT", "/BAT"], {"ZUKIRA": "CFG"}, {},
     cp("file メモ.TXT \r\n"), [cp("実行します>file メモ.TXT \r\n")]),
    ("dispatch, an absolute directory", ["README", "/BAT"],
     {"ZUKIRA": "{dir}/CFG", "ZUKIRA@windows": "{win}/CFG"}, {},
     b"less README \r\n", [cp("実行します>less README \r\n")]),
    ("dispatch, drive A: mapped", ["MAKEFILE", "/BAT"],
     {"ZUKIRA_DRIVE_A": "{dir}/CFG", "ZUKIRA_DRIVE_A@windows": "{win}\\CFG"}, {},
     b"less MAKEFILE \r\n", [cp("実行します>less MAKEFILE \r\n")]),
    ("dispatch replaces an earlier script", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA": "CFG"}, {"ZUKIRAEX.BAT": b"old script\r\n"},
     b"cat MEMO.TXT \r\n", [DISPATCH]),
    ("refusal: no /BAT", ["MEMO.TXT"], {"ZUKIRA": "CFG"}, {}, None, [REFUSAL]),
    ("refusal: no arguments", [], {"ZUKIRA": "CFG"}, {}, None, [REFUSAL]),
    ("refusal: no name", ["/BAT"], {"ZUKIRA": "CFG"}, {}, None, []),
    ("refusal: blanks and no name", ["   /BAT"], {"ZUKIRA": "CFG"}, {}, None, []),
    ("help", ["/?", "/BAT"], {"ZUKIRA": "CFG"}, {}, None, []),
    ("not found: no such directory", ["MEMO.TXT", "/BAT"], {"ZUKIRA": "NOWHERE"},
     {}, None, []),
    ("not found: drive A: not ready", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA_DRIVE_A": "{dir}/NOWHERE", "ZUKIRA_DRIVE_A@windows": "{win}\\NOWHERE"},
     {}, None, []),
    ("not found: an unmapped drive", ["MEMO.TXT", "/BAT"], {"ZUKIRA": "Q:\\"}, {},
     None, []),
    ("error: the configuration is a directory", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA": "CFG"}, {"CFG/ZUKIRA.CFG": None, "CFG/ZUKIRA.CFG/x": b""}, None, []),
    ("error: an empty configuration", ["MEMO.TXT", "/BAT"], {"ZUKIRA": "CFG"},
     {"CFG/ZUKIRA.CFG": b""}, None, []),
    ("error: a line too long", ["MEMO.TXT", "/BAT"], {"ZUKIRA": "CFG"},
     {"CFG/ZUKIRA.CFG": b"MEMO," + b"x" * 40000 + b"\r\n"}, None, []),
    ("error: COMSPEC names no file", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "NONE.EXE"}, {}, None, []),
    ("COMSPEC names the built-in interpreter", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "c:/command.com"}, {}, b"cat MEMO.TXT \r\n",
     [DISPATCH]),
    ("control bytes in a name stay bytes", ["A\x1b[2J.TXT", "/BAT"],
     {"ZUKIRA": "CFG"}, {}, b"file A\x1b[2J.TXT \r\n", []),
]

# Runs where the Windows build deliberately writes other bytes than the
# POSIX build: none so far. Each entry: case name -> why.
DIFFERENCES = {}

# Cases of the Windows build alone.
WINDOWS_ONLY = [
    # A COMSPEC naming cmd.exe, by any path, in any case, with or without
    # ".exe", is served by the built-in interpreter: it writes what cmd.exe's
    # ECHO would, and "&" of a name stays a byte of the script.
    ("COMSPEC names cmd.exe", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "C:\\windows\\system32\\cmd.exe"}, {},
     b"cat MEMO.TXT \r\n", [DISPATCH]),
    ("COMSPEC names cmd.exe, a name with &", ["x&mkdir PWNED /BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "C:\\WINDOWS\\SYSTEM32\\CMD.EXE"}, {},
     b"file X&MKDIR PWNED \r\n", [cp("実行します>file X&MKDIR PWNED \r\n")]),
    ("COMSPEC names cmd without a folder", ["x&mkdir PWNED", "/BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "cmd"}, {},
     b"file X&MKDIR PWNED \r\n", []),
    ("COMSPEC names cmd.exe in another folder", ["x|more&mkdir PWNED /BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "d:/Tools/Cmd.Exe"}, {},
     b"file X|MORE&MKDIR PWNED \r\n", []),
    # Another host program named by COMSPEC is started with "/C" and the
    # command, and the run goes on when it ends: hostname.exe writes no script
    # and answers its arguments with its usage (LF line ends, its own).
    ("COMSPEC names another program", ["MEMO.TXT", "/BAT"],
     {"ZUKIRA": "CFG", "COMSPEC": "C:\\windows\\system32\\hostname.exe"}, {},
     None, [DISPATCH, b"hostname"]),
]


def environment_for(variables, host, scratch):
    env = {}
    for name, value in variables.items():
        if "@" in name:
            name, only = name.split("@")
            if only != host:
                continue
        elif name + "@" + host in variables:
            continue
        env[name] = value.format(dir=scratch.path, win=windows_path(scratch.path))
    return env


def prepare(examples, files, prefix):
    scratch = Scratch(prefix)
    with open(os.path.join(examples, "ZUKIRA.CFG"), "rb") as f:
        scratch.write("CFG/ZUKIRA.CFG", f.read())
    for name, data in files.items():
        full = os.path.join(scratch.path, name)
        if data is None:
            os.remove(full)
        else:
            scratch.write(name, data)
    return scratch


def through_cmd(command, comspec, batch_dir):
    """Windows spells its own variable ComSpec, and its variable names are
    one in any case: wine takes a COMSPEC from the Unix environment as its
    ComSpec. An entry spelt COMSPEC is made by cmd.exe, after it has
    removed ComSpec; then cmd.exe starts the program, each argument in
    quotes, from a batch file outside the working directory."""
    wine, program, args = command[0], command[1], command[2:]
    lines = ["@set ComSpec=", "@set COMSPEC=" + comspec,
             "@" + " ".join('"%s"' % a for a in [windows_path(program)] + args)]
    batch = os.path.join(batch_dir, "start.bat")
    with open(batch, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))
    return [wine, "cmd", "/c", windows_path(batch)]


def run(command, variables, host, examples, files, home):
    scratch = prepare(examples, files, "zukira-e2e-" + host + "-")
    batch_dir = Scratch("zukira-e2e-batch-")
    extra = environment_for(variables, host, scratch)
    if host == "windows" and "COMSPEC" in extra:
        command = through_cmd(command, extra.pop("COMSPEC"), batch_dir.path)
    if host == "posix":
        # Drive A: by default would be $HOME/.config/zukira: an empty home.
        extra.setdefault("HOME", home)
        env = base_environment(extra)
        env.pop("WINEPREFIX", None)
    else:
        env = base_environment(extra)
    try:
        process = subprocess.Popen(command, cwd=scratch.path, env=env,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        try:
            out, err = process.communicate(b"k", timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            out, err = process.communicate()
            return -1, out, err + b" (timed out)", scratch.read("ZUKIRAEX.BAT")
        # The scratch directory's name, in a report, is the same on both.
        for name in (windows_path(scratch.path), scratch.path):
            out = out.replace(name.encode(), b"<dir>")
        # A name's "&mkdir PWNED", run as syntax, would leave its folder.
        if os.path.exists(os.path.join(scratch.path, "PWNED")):
            err += b" (a folder PWNED appeared)"
            return -2, out, err, scratch.read("ZUKIRAEX.BAT")
        return process.returncode, out, err, scratch.read("ZUKIRAEX.BAT")
    finally:
        scratch.remove()
        batch_dir.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--posix", default="")
    parser.add_argument("--parity", action="store_true",
                        help="compare with the POSIX program (skip without one)")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    options.examples = os.path.abspath(options.examples)
    if options.posix:
        options.posix = os.path.abspath(options.posix)
    if options.parity and not options.posix:
        print("SKIP: no POSIX program to compare with "
              "(configure with -DZUKIRA_POSIX_PROGRAM=/path/to/build/zukira)")
        return SKIP
    start_wine_server(options.wine)
    home = Scratch("zukira-e2e-home-")
    failures = 0
    cases = CASES if options.parity else CASES + WINDOWS_ONLY
    try:
        for name, args, variables, files, script, lines in cases:
            code, out, err, left = tried(
                lambda: run([options.wine, options.program] + args, variables, "windows",
                            options.examples, files, home.path),
                lambda result: result[2])
            problems = []
            if code != 0:
                problems.append("exit status %d" % code)
            if err and not options.parity:
                # wine itself may speak on standard error; the program never.
                print("note: %s: standard error: %r" % (name, err[:200]))
            if options.parity:
                p_code, p_out, _, p_left = run([options.posix] + args, variables,
                                               "posix", options.examples, files,
                                               home.path)
                if name in DIFFERENCES:
                    print("deliberate difference: %s: %s" % (name, DIFFERENCES[name]))
                else:
                    if out != p_out:
                        problems.append("output differs from POSIX:\n  windows %r\n"
                                        "  posix   %r" % (out, p_out))
                    if left != p_left:
                        problems.append("script differs from POSIX: windows %r, "
                                        "posix %r" % (left, p_left))
                    if code != p_code:
                        problems.append("exit status %d, POSIX %d" % (code, p_code))
            else:
                if left != script:
                    problems.append("script %r, wanted %r" % (left, script))
                for line in lines:
                    if line not in out:
                        problems.append("output lacks %r:\n  %r" % (line, out))
                if b"\n" in out.replace(b"\r\n", b"") and "another" not in name:
                    problems.append("a line end other than CR LF: %r" % out)
            if problems:
                failures += 1
                fail(name + ": " + "; ".join(problems))
            else:
                print("ok: " + name)
            sys.stdout.flush()
    finally:
        home.remove()
    print("%d cases, %d failed" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
