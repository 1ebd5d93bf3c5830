#!/usr/bin/env python3
"""zukira.exe under wine on a pseudo-terminal (tmux, 100 x 30): the screen
shows what the program's screen model puts there.

  tmux.py --wine WINE --program zukira.exe --examples DIR [--posix PROGRAM]
          [--wrapper zukira-run.exe]

Each case runs once through pipes, for the program's own bytes, and once in
a detached tmux session whose pane is then captured. The pane must hold the
same text, in UTF-8, laid out by the 80-column model: a line of more than
80 columns wraps at column 80 (a double-byte character is never split), the
console's own wrap adds no line end, and a control byte of a name shows as
its control picture. The key cases type at the console: each key is sent
again and again (a key typed before the program reads may be dropped by its
flush) until the screen shows what it leads to; with --posix the screen of
the POSIX program, typed at the same way, must be the same. The wrapper
cases run the wrapper on the console: the program's screen is the pane's,
as the program shows it alone, and the command's output and the wrapper's
own lines follow it; with standard output in a file the screen is still the
pane's (standard error) and the file holds the command's output alone.
Exits 77 when tmux is missing.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import time

from common import (SKIP, Scratch, base_environment, fail, start_wine_server, tried,
                    windows_path)

TIMEOUT = 180
COLUMNS = 80

CASES = [
    ("Japanese name", ["メモ帳.TXT", "/BAT"]),
    ("a name that wraps at column 80", ["表" * 36 + "ｶﾅ.TXT", "/BAT"]),
    ("a control byte of a name", ["A\x1b[2J.TXT", "/BAT"]),
]


def screen_lines(cp932):
    """The rows that the 80-column model makes of the program's bytes."""
    rows = []
    for line in cp932.split(b"\r\n")[:-1]:
        row, width = "", 0
        i = 0
        while i < len(line):
            b = line[i]
            double = (0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC) and i + 1 < len(line)
            size = 2 if double else 1
            if width + size > COLUMNS:
                rows.append(row)
                row, width = "", 0
            character = line[i:i + size]
            if size == 1 and (b < 0x20 or b == 0x7F):
                row += chr(0x2421 if b == 0x7F else 0x2400 + b)
            else:
                row += character.decode("cp932", errors="replace")
            width += size
            i += size
        rows.append(row)
    return [r.rstrip() for r in rows]


# name, arguments, steps: (key sent until the text shows, the text).
KEY_CASES = [
    ("a refusal waits for a key", ["MEMO.TXT"],
     [("x", "<<END>>")]),
    ("CTRL+C breaks the key wait; the closing prompt waits for a key",
     ["MEMO.TXT"], [("C-c", "*Break*"), ("x", "<<END>>")]),
    # CTRL+P toggles the printer echo and is a key as well.
    ("CTRL+P ends a key wait", ["MEMO.TXT"], [("C-p", "<<END>>")]),
]


# name, ZUKIRA.CFG, the file names, the redirection, the lines after the
# screen (in the pane), the one line that out.txt holds (cmd.exe writes the
# name in its own code page: the bytes around it), whether the program waits
# for a key. The long name shows that the screen is the console's, wrapped by
# the 80-column model, and not text through a pipe, which the pane would wrap
# at its width. With no name the program's refusal waits for a key: from the
# console when standard input is the console, from NUL (at once) otherwise.
LONG = "表" * 36 + "ｶﾅ.txt"
USAGE = ["usage: zukira [-nq] [--raw] [--pause[=WHEN]] [--] NAME...",
         "       zukira [-q] {--check [FILE] | --edit | --init}",
         "       zukira -h | --help | --version | --dos-help"]
WRAPPER_CASES = [
    ("the wrapper: the screen on the console, then the command", "!OTHER!,echo\r\n", [LONG],
     "", ['"%s"' % LONG], None, False),
    ("the wrapper: the screen on standard error, the command's output in the file",
     "!OTHER!,echo\r\n", [LONG], "> out.txt", [], (b'"', b'.txt"\r\n'), False),
    ("the wrapper: nothing runs, the reason after the screen", "README,echo\r\n",
     ["memo.txt"], "", ["zukira: no entry of ZUKIRA.CFG takes MEMO.TXT"], None, False),
    ("the wrapper: the program reads its key from the console", "MEMO,echo\r\n", [], "",
     ["zukira: no file name given"] + USAGE, None, True),
    ("the wrapper: standard input not the console, the program's key wait ends at once",
     "MEMO,echo\r\n", [], "< /dev/null", ["zukira: no file name given"] + USAGE, None, False),
]


def piped(wine, program, args, cwd, env):
    done = tried(lambda: subprocess.run([wine, program] + args, cwd=cwd, env=env, input=b"k",
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        timeout=TIMEOUT),
                 lambda result: result.stderr)
    return done.stdout


def in_tmux(tmux, command, args, cwd, env, steps=(), redirect="", settle=0, sent=None):
    """The pane at the end of the run, made again when wine failed a process
    of it (its message on the pane). redirect: added to the command
    line; settle: seconds that the prompt stands before the first key is
    sent (none is, when the run ends in that time); sent: gets each key
    sent."""
    def once():
        if sent is not None:
            del sent[:]
        return pane_of_run(tmux, command, args, cwd, env, steps, redirect, settle, sent)
    return tried(once, lambda pane: pane.encode("utf-8"))


def pane_of_run(tmux, command, args, cwd, env, steps, redirect, settle, sent):
    # A server of its own each time, its socket in the run's directory (one
    # that is still going away after kill-server would take a new session
    # with it), gone with the directory.
    socket = os.path.join(cwd, "tmux.socket")
    script = os.path.join(cwd, "run.sh")
    variables = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())
    with open(script, "w", encoding="utf-8", errors="surrogateescape") as f:
        # The shell outlives a CTRL+C at the terminal (a handler, not an
        # ignore: the program gets the signal's default disposition).
        f.write("trap : INT\ncd %s\nenv -i %s %s %s %s\necho '<<END>>'\nexec sleep 600\n" % (
            shlex.quote(cwd), variables, " ".join(shlex.quote(c) for c in command),
            " ".join(shlex.quote(a) for a in args), redirect))
    base = [tmux, "-u", "-S", socket, "-f", "/dev/null"]
    subprocess.run(base + ["new-session", "-d", "-x", "100", "-y", "30",
                           "sh " + shlex.quote(script)],
                   env=dict(env, TERM="xterm-256color"), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    def capture():
        pane = subprocess.run(base + ["capture-pane", "-p"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return pane.decode("utf-8", errors="replace")

    try:
        deadline = time.monotonic() + TIMEOUT
        # The program shows its prompt before it reads a key.
        if settle:
            while "H I T" not in capture() and time.monotonic() < deadline:
                time.sleep(0.5)
            time.sleep(settle)
        for key, text in steps:
            while text not in capture() and time.monotonic() < deadline:
                if "H I T" in capture() or "<<END>>" in capture():
                    subprocess.run(base + ["send-keys", key], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    if sent is not None:
                        sent.append(key)
                time.sleep(1)
        while True:
            text = capture()
            if "<<END>>" in text or time.monotonic() > deadline:
                return text
            time.sleep(0.5)
    finally:
        subprocess.run(base + ["kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def compare_pane(pane, want):
    """The pane's rows, the row of <<END>> (None when the run did not end),
    and what is wrong with the rows before it."""
    rows = [r.rstrip() for r in pane.split("\n")]
    end = next((i for i, r in enumerate(rows) if r == "<<END>>"), None)
    problems = []
    if end is None:
        problems.append("the run did not end:\n%s" % pane)
    elif rows[:end] != want:
        problems.append("the screen differs:\n  shown  %r\n  wanted %r" % (rows[:end], want))
    return rows, end, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--posix", default="")
    parser.add_argument("--wrapper", default="")
    options = parser.parse_args()
    tmux = shutil.which("tmux")
    if not tmux:
        print("SKIP: tmux is not installed")
        return SKIP
    program = os.path.abspath(options.program)
    start_wine_server(options.wine)
    failures = 0
    for name, args in CASES:
        scratch = Scratch("zukira-e2e-tmux-")
        try:
            with open(os.path.join(options.examples, "ZUKIRA.CFG"), "rb") as f:
                scratch.write("CFG/ZUKIRA.CFG", f.read())
            env = base_environment({"ZUKIRA": "CFG"})
            want = screen_lines(piped(options.wine, program, args, scratch.path, env))
            if os.path.exists(os.path.join(scratch.path, "ZUKIRAEX.BAT")):
                os.remove(os.path.join(scratch.path, "ZUKIRAEX.BAT"))
            pane = in_tmux(tmux, [options.wine, program], args, scratch.path, env)
            rows, end, problems = compare_pane(pane, want)
            if any(len(r) > COLUMNS for r in rows[:end or 0] if r.isascii()):
                problems.append("a row longer than %d columns" % COLUMNS)
            if problems:
                failures += 1
                fail(name + ": " + "; ".join(problems))
            else:
                print("ok: %s (%d rows)" % (name, len(want)))
        finally:
            scratch.remove()
    for name, args, steps in KEY_CASES:
        problems = []
        screens = {}
        runs = [("windows", [options.wine, program])]
        if options.posix:
            runs.append(("posix", [os.path.abspath(options.posix)]))
        for host, command in runs:
            scratch = Scratch("zukira-e2e-tmux-")
            try:
                with open(os.path.join(options.examples, "ZUKIRA.CFG"), "rb") as f:
                    scratch.write("CFG/ZUKIRA.CFG", f.read())
                env = base_environment({"ZUKIRA": "CFG"})
                if host == "posix":
                    # Drive A: by default would be $HOME/.config/zukira.
                    env["HOME"] = scratch.path
                    env.pop("WINEPREFIX", None)
                pane = in_tmux(tmux, command, args, scratch.path, env, steps)
                rows = [r.rstrip() for r in pane.split("\n")]
                end = next((i for i, r in enumerate(rows) if r == "<<END>>"), None)
                if end is None:
                    problems.append("%s: the run did not end:\n%s" % (host, pane))
                    continue
                screens[host] = rows[:end]
                for _, text in steps:
                    if text != "<<END>>" and text not in pane:
                        problems.append("%s: the screen lacks %r" % (host, text))
            finally:
                scratch.remove()
        if "posix" in screens and "windows" in screens and \
                screens["posix"] != screens["windows"]:
            problems.append("the screen differs from POSIX:\n  windows %r\n  posix   %r"
                            % (screens["windows"], screens["posix"]))
        if problems:
            failures += 1
            fail(name + ": " + "; ".join(problems))
        else:
            print("ok: %s%s" % (name, " (as on POSIX)" if "posix" in screens else ""))
    wrapper_cases = WRAPPER_CASES if options.wrapper else []
    for name, cfg, names, redirect, after, in_file, waits in wrapper_cases:
        scratch = Scratch("zukira-e2e-tmux-")
        try:
            scratch.write("CFG/ZUKIRA.CFG", cfg.encode("cp932"))
            env = base_environment({"ZUKIRA": windows_path(os.path.join(scratch.path, "CFG"))})
            want = screen_lines(piped(options.wine, program, [" ".join(names) + " /BAT"],
                                      scratch.path, env)) + after
            if os.path.exists(os.path.join(scratch.path, "ZUKIRAEX.BAT")):
                os.remove(os.path.join(scratch.path, "ZUKIRAEX.BAT"))
            sent = []
            pane = in_tmux(tmux, [options.wine, os.path.abspath(options.wrapper)], names,
                           scratch.path, env, steps=[("x", "<<END>>")], redirect=redirect,
                           settle=3 if not names else 0, sent=sent)
            _, _, problems = compare_pane(pane, want)
            out = scratch.read("out.txt") or b""
            if in_file and not (out.startswith(in_file[0]) and out.endswith(in_file[1]) and
                                out.count(b"\n") == 1):
                problems.append("standard output holds %r" % out)
            if bool(sent) != waits:
                problems.append("the program waited for a key" if sent else
                                "the program did not wait for a key")
            if os.path.exists(os.path.join(scratch.path, "ZUKIRAEX.BAT")):
                problems.append("a launch script in the user's folder")
            if problems:
                failures += 1
                fail(name + ": " + "; ".join(problems))
            else:
                print("ok: %s" % name)
        finally:
            scratch.remove()
    print("%d cases, %d failed" % (len(CASES) + len(KEY_CASES) + len(wrapper_cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
