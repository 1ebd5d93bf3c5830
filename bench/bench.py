#!/usr/bin/env python3
"""Measures what a user pays for a run of the program, side by side with its
yardsticks in the same run, and prints the figures as one table of ratios,
with the conditions they were measured in (cores, load, the places used).

  dispatch   a whole dispatch run (example configuration, built-in command
             interpreter, output redirected) against the fair program (a C
             program that does what the program's rules ask of such a run:
             bench/fair_program.c), the floor (a C program that only writes
             the one-line script) and /bin/true: wall time and CPU time (user
             + system), the median of each over rounds in which every command
             runs once, in turn; each in a directory of its own, then all in
             one shared directory
  peers      run-mailcap --norun and rifle -l choosing a command for the same
             file, in rounds of their own with ours, when they are installed
  end to end the command users type, zukira memo.txt, with MEMO,true in
             ZUKIRA.CFG, against the fair wrapper (a C wrapper that does what
             the wrapper's rules ask, starting the fair program:
             bench/fair_wrapper.c) and the floor wrapper (one that starts the
             floor program, reads the script back and runs sh -c 'true "$1"'
             zukira memo.txt); with the run directory under XDG_RUNTIME_DIR
             on a tmpfs and in /tmp; plain, with a Japanese name in a
             directory on the configuration's path, and with the screen going
             to a file (converted); then run-mailcap and rifle running the
             same true on the file, in rounds of their own with ours, when
             they are installed
  instructions  of a dispatch run, and of each wrapper up to its exec of sh,
             by callgrind (when valgrind is installed)
  syscalls   the system calls of a dispatch run, of the fair program and of
             the floor, and the iconv modules and locale files that zukira
             opens with a Japanese name on the path and its screen going to a
             file, by strace (when it is installed)
  reader     reading 256 MiB of comment lines (46-byte and 64-byte lines)
             followed by one entry, against wc -l on the same file
  memory     peak memory of a dispatch run, of the 256 MiB file, and of a
             1 GiB file with no line end, through the small launcher peak
  key wait   CPU seconds used by a 5-second key wait on a pseudo-terminal

Standard error goes to /dev/null (where zukira's program writes its screen
itself) except in the rows of the screen going to a file.
"""
import argparse
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, cwd=None, env=None, stderr=subprocess.DEVNULL):
    """Runs argv to its end, standard output to /dev/null and standard error
    to /dev/null or the file given; returns (wall seconds, CPU seconds)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=stderr)
    _, _, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = 0
    return wall, usage.ru_utime + usage.ru_stime


def medians(commands, rounds):
    """Runs the commands in turn, round after round, starting each round with
    the next one; the median wall and CPU time of each."""
    walls = [[] for _ in commands]
    cpus = [[] for _ in commands]
    for r in range(rounds):
        for k in range(len(commands)):
            i = (r + k) % len(commands)
            argv, kwargs = commands[i]
            wall, cpu = run(argv, **kwargs)
            walls[i].append(wall)
            cpus[i].append(cpu)
    return ([statistics.median(w) for w in walls], [statistics.median(c) for c in cpus])


def runs_cleanly(argv, cwd=None, env=None, stderr=subprocess.DEVNULL):
    """Whether argv, run once, ends with status 0: the command was run."""
    done = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=stderr, check=False)
    return done.returncode


def peer_rows(ours, peers, rounds, what, rows, notes):
    """Runs ours and each peer that is installed and ends cleanly in rounds of
    their own; a row for each peer, its figures beside ours (called what), a
    note for each one left out. A peer: (label, argv, package, run options)."""
    present = []
    commands = [ours]
    for label, argv, package, kwargs in peers:
        path = shutil.which(argv[0], path=kwargs["env"]["PATH"])
        if path is None:
            notes.append(f"{label}: skipped, {package} is not installed")
            continue
        status = runs_cleanly([path] + argv[1:], **kwargs)
        if status != 0:
            notes.append(f"{label}: skipped, it ended with status {status}")
            continue
        present.append(label)
        commands.append(([path] + argv[1:], kwargs))
    if present:
        walls, cpus = medians(commands, rounds)
        for k, label in enumerate(present):
            wall, cpu = walls[1 + k], cpus[1 + k]
            rows.append((f"{label}, wall and CPU (median of {rounds})", "",
                         f"{ms(wall)}, {ms(cpu)}",
                         f"{wall / walls[0]:.1f}x, {cpu / cpus[0]:.1f}x {what}"))


def peak_kib(peak, argv, cwd, env):
    """Peak resident memory of argv, measured by the small launcher peak."""
    done = subprocess.run([peak] + argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    return int(done.stderr.split()[-1])


def comment_line(length):
    """A comment line of the length given, CR LF included."""
    text = b"' comment line of a large configuration file, " + b"x" * length
    return text[:length - 2] + b"\r\n"


def write_comment_file(path, size, length):
    line = comment_line(length)
    block = line * ((1 << 20) // len(line) + 1)
    with open(path, "wb") as f:
        written = 0
        while written + len(block) <= size:
            f.write(block)
            written += len(block)
        f.write(line * ((size - written) // len(line)))
        f.write(b"MEMO,cat\r\n")


def write_one_line(path, size):
    with open(path, "wb") as f:
        chunk = b"A" * (1 << 20)
        for _ in range(size // len(chunk)):
            f.write(chunk)


def key_wait_cpu(program, seconds):
    pid, master = pty.fork()
    if pid == 0:
        os.execve(program, [program], {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8",
                                       "HOME": tempfile.gettempdir()})
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
        if ready:
            try:
                os.read(master, 4096)
            except OSError:
                break
    os.write(master, b"k")
    _, _, usage = os.wait4(pid, 0)
    os.close(master)
    return usage.ru_utime + usage.ru_stime


def traced(argv, cwd, env, out, stderr=subprocess.DEVNULL):
    """The system calls of argv, by strace: (how many, the files opened)."""
    subprocess.run(["strace", "-f", "-qq", "-o", out, "-e", "trace=all"] + argv, cwd=cwd,
                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=stderr, check=False)
    calls = 0
    opened = []
    with open(out, errors="replace") as f:
        for line in f:
            if "+++" in line or "---" in line or "resumed>" in line:
                continue
            calls += 1
            if "open" in line and '"' in line:
                opened.append(line.split('"')[1])
    return calls, opened


def instructions(argv, cwd, env, out, stderr=subprocess.DEVNULL):
    """The instructions that argv's process runs up to its end or its exec
    of another program, by callgrind (its children, which callgrind follows
    to their exec with the counts of their parent, are left out)."""
    directory, base = os.path.split(out)
    for name in os.listdir(directory):
        if name.startswith(base + "."):
            os.remove(os.path.join(directory, name))
    proc = subprocess.Popen(["valgrind", "--tool=callgrind", "--trace-children=no",
                             "--dump-before=execve", "--callgrind-out-file=" + out + ".%p"] + argv,
                            cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=stderr)
    proc.wait()
    total = 0
    for name in os.listdir(directory):
        if name == f"{base}.{proc.pid}" or name.startswith(f"{base}.{proc.pid}."):
            with open(os.path.join(directory, name)) as f:
                for line in f:
                    if line.startswith("summary:"):
                        total += int(line.split()[1])
    return total


def conditions(runtime):
    """What the figures depend on: cores, and the places that the runs use."""
    usable = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    fs, point = "?", ""
    with open("/proc/mounts") as f:
        for line in f:
            fields = line.split()
            mount = fields[1]
            if (mount == "/" or "/tmp" == mount or "/tmp".startswith(mount + "/")) and \
                    len(mount) >= len(point):
                point, fs = mount, fields[2]
    place = ("a directory of its own in /dev/shm (tmpfs)" if runtime
             else "none: /dev/shm is not writable here")
    return [f"cores: {os.cpu_count()}, {usable} usable",
            f"/tmp: {fs}, {len(os.listdir('/tmp'))} entries",
            f"XDG_RUNTIME_DIR where a row sets it: {place}"]


def load():
    return f"{os.getloadavg()[0]:.1f}"


def ms(seconds):
    return f"{seconds * 1e3:.2f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--fair-program", required=True)
    parser.add_argument("--wrapper", required=True)
    parser.add_argument("--floor-wrapper", required=True)
    parser.add_argument("--fair-wrapper", required=True)
    parser.add_argument("--peak", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--rounds", type=int, default=300)
    parser.add_argument("--peer-rounds", type=int, default=30)
    parser.add_argument("--reader-rounds", type=int, default=11)
    parser.add_argument("--reader-mib", type=int, default=256)
    parser.add_argument("--line-gib", type=int, default=1)
    parser.add_argument("--wait-seconds", type=float, default=5.0)
    parser.add_argument("--only", choices=["dispatch", "end-to-end"],
                        help="only the rows of the dispatch run, or of the end-to-end runs")
    parser.add_argument("--markdown", action="store_true",
                        help="the conditions as a list and the table in Markdown")
    args = parser.parse_args()

    rows = []
    notes = []
    loads = [load()]

    def timed(title, label, commands, sides, rounds):
        """Rows of wall and CPU time: ours (the first command) against each
        side by side, from rounds in which every command runs in turn."""
        before = load()
        walls, cpus = medians(commands, rounds)
        after = load()
        loads.append(after)
        for what, figures in (("wall", walls), ("CPU", cpus)):
            # The fair floor against the floor: what the rules cost.
            rules = (f" (the {sides[0]} {figures[1] / figures[2]:.2f}x the {sides[1]})"
                     if len(sides) == 2 else "")
            rows.append((f"{title}, {what} ({label}, load {before} to {after})", ms(figures[0]),
                         ", ".join(f"{side} {ms(f)}" for side, f in zip(sides, figures[1:])),
                         ", ".join(f"{figures[0] / f:.2f}x {side}"
                                   for side, f in zip(sides, figures[1:])) + rules))
        return walls, cpus

    with tempfile.TemporaryDirectory() as work:
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": work,
               "ZUKIRA": os.path.abspath(args.examples)}
        # Each command runs in a directory of its own (siblings, so the paths
        # are alike), where each round replaces the script that it wrote
        # itself in the round before, as repeated runs of one program do.
        # Then all in one directory, where each round replaces the script of
        # the other program: the file system may then make one program pay
        # for how the other wrote its file.
        def place(name):
            directory = os.path.join(work, name)
            os.mkdir(directory)
            with open(os.path.join(directory, "memo.txt"), "w") as f:
                f.write("a memo\n")
            return directory
        with open(os.path.join(work, "memo.txt"), "w") as f:
            f.write("a memo\n")
        rounds = f"median of {args.rounds}"
        # zukira makes a directory of the run's own under $XDG_RUNTIME_DIR,
        # which a desktop session keeps in memory (/run/user/UID, a tmpfs):
        # the same here, where /dev/shm is one; else it goes to $TMPDIR or
        # /tmp, as without a session. The rows are measured both ways.
        runtime = None
        if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
            runtime = tempfile.mkdtemp(prefix="zukira-bench-", dir="/dev/shm")
        ours = None
        if args.only != "end-to-end":
            for title, dirs in [("", [place("ours"), place("fair"), place("floor"), place("true")]),
                                (", one shared directory", [place("shared")] * 4)]:
                quartet = [([args.program, "MEMO.TXT", "/BAT"], {"cwd": dirs[0], "env": env}),
                           ([args.fair_program, "MEMO.TXT /BAT"], {"cwd": dirs[1], "env": env}),
                           ([args.floor], {"cwd": dirs[2], "env": env}),
                           (["/bin/true"], {"cwd": dirs[3], "env": env})]
                walls, cpus = timed(f"dispatch run{title}", rounds, quartet[:3],
                                    ["fair program", "floor"], args.rounds)
                if not title:
                    ours = quartet[0]
                    true_walls, true_cpus = medians([quartet[2], quartet[3]], args.rounds)
                    rows.append(("/bin/true, wall and CPU", "",
                                 f"{ms(true_walls[1])}, {ms(true_cpus[1])}",
                                 f"{true_walls[1] / true_walls[0]:.2f}x, "
                                 f"{true_cpus[1] / true_cpus[0]:.2f}x the floor"))

            # The peers take tens of milliseconds, and a run after one of them
            # finds the caches cold: they have rounds of their own, with ours.
            where = {"cwd": work, "env": env}
            peer_rows(ours, [("run-mailcap --norun", ["run-mailcap", "--norun", "memo.txt"],
                              "run-mailcap (package mailcap)", where),
                             ("rifle -l", ["rifle", "-l", "memo.txt"], "rifle (package ranger)",
                              where)],
                      args.peer_rounds, "ours", rows, notes)

        # End to end: what a user waits for, the command that users type with
        # the command true, against the fair wrapper and the floor wrapper
        # with the same command; each in a directory of its own.
        cfg_true = os.path.join(work, "cfg-true")
        os.mkdir(cfg_true)
        with open(os.path.join(cfg_true, "ZUKIRA.CFG"), "wb") as f:
            f.write(b"MEMO,true\r\n")
        env_true = dict(env, ZUKIRA=cfg_true)
        if args.only != "dispatch":
            dirs = [place("zukira"), place("fair-wrapper"), place("floor-wrapper")]
            # A Japanese name in a directory on the configuration's path (the
            # name looked up is ASCII), and the screen going to a file, which
            # zukira and the fair wrapper then convert to UTF-8.
            japanese = os.path.join(work, "\u30e1\u30e2.txt")  # メモ.txt
            variants = [("", False, False), (", Japanese entry on the path", True, False),
                        (", screen to a file", False, True)]
            places = ([("run dir on tmpfs", {"XDG_RUNTIME_DIR": runtime})] if runtime
                      else []) + [("run dir in /tmp", {})]
            zukira = None
            for where_label, where_env in places:
                for label, with_japanese, to_file in variants:
                    row_env = dict(env_true, **where_env)
                    screens = [open(os.path.join(work, f"screen-{k}"), "wb") if to_file
                               else subprocess.DEVNULL for k in range(3)]
                    trio = [([args.wrapper, "memo.txt"],
                             {"cwd": dirs[0], "env": row_env, "stderr": screens[0]}),
                            ([args.fair_wrapper, args.fair_program, "memo.txt"],
                             {"cwd": dirs[1], "env": row_env, "stderr": screens[1]}),
                            ([args.floor_wrapper, args.floor, "true", "memo.txt"],
                             {"cwd": dirs[2], "env": row_env, "stderr": screens[2]})]
                    if zukira is None:
                        zukira = trio[0]
                    if with_japanese:
                        open(japanese, "w").close()
                    for argv, kwargs in trio:
                        status = runs_cleanly(argv, **kwargs)
                        if status != 0:
                            sys.exit(f"{' '.join(argv)} ended with status {status}: "
                                     "true did not run")
                    timed(f"zukira memo.txt, {where_label}{label}", rounds, trio,
                          ["fair wrapper", "floor wrapper"], args.rounds)
                    if with_japanese:
                        os.remove(japanese)
                    for screen in screens:
                        if screen != subprocess.DEVNULL:
                            screen.close()

            # The peers running the same true on the file: run-mailcap from a
            # mailcap of the one entry, rifle from a rifle.conf of the one rule,
            # in a home of their own.
            peer_home = os.path.join(work, "peer-home")
            os.makedirs(os.path.join(peer_home, ".config", "ranger"))
            with open(os.path.join(peer_home, ".mailcap"), "w") as f:
                f.write("text/plain; true %s\n")
            with open(os.path.join(peer_home, ".config", "ranger", "rifle.conf"), "w") as f:
                f.write('ext txt = true "$@"\n')
            env_peers = dict(env, HOME=peer_home, XDG_CONFIG_HOME=os.path.join(peer_home, ".config"))
            peer_rows(zukira,
                      [("run-mailcap --action=view running true",
                        ["run-mailcap", "--action=view", "memo.txt"], "run-mailcap (package mailcap)",
                        {"cwd": place("run-mailcap"), "env": env_peers}),
                       ("rifle running true", ["rifle", "memo.txt"], "rifle (package ranger)",
                        {"cwd": place("rifle"), "env": env_peers})],
                      args.peer_rounds, "zukira", rows, notes)

        # Instructions, which the machine's load does not move (callgrind):
        # the program's run, and each wrapper up to its exec of sh (without
        # the program).
        if shutil.which("valgrind"):
            count = os.path.join(work, "callgrind")
            scratch = place("count")
            open(os.path.join(work, "\u30e1\u30e2.txt"), "w").close()
            env_count = dict(env_true, XDG_RUNTIME_DIR=runtime) if runtime else env_true
            with open(os.path.join(work, "screen-count"), "wb") as screen:
                figures = [instructions(argv, scratch, env, count) for argv in
                           ([args.program, "MEMO.TXT", "/BAT"], [args.fair_program, "MEMO.TXT /BAT"],
                            [args.floor])]
                rows.append(("instructions, dispatch run", f"{figures[0]:,}",
                             f"fair program {figures[1]:,}, floor {figures[2]:,}",
                             f"{figures[0] / figures[1]:.2f}x fair program, "
                             f"{figures[0] / figures[2]:.2f}x floor"))
                for label, err in (("", subprocess.DEVNULL), (", screen to a file", screen)):
                    figures = [instructions(argv, scratch, env_count, count, err) for argv in
                               ([args.wrapper, "memo.txt"],
                                [args.fair_wrapper, args.fair_program, "memo.txt"],
                                [args.floor_wrapper, args.floor, "true", "memo.txt"])]
                    rows.append((f"instructions, zukira up to its exec of sh, Japanese entry "
                                 f"on the path{label}", f"{figures[0]:,}",
                                 f"fair wrapper {figures[1]:,}, floor wrapper {figures[2]:,}",
                                 f"{figures[0] / figures[1]:.2f}x fair wrapper, "
                                 f"{figures[0] / figures[2]:.2f}x floor wrapper"))
            os.remove(os.path.join(work, "\u30e1\u30e2.txt"))
        else:
            notes.append("instructions: skipped, valgrind is not installed")

        if shutil.which("strace"):
            trace = os.path.join(work, "trace")
            scratch = os.path.join(work, "ours") if ours else place("syscalls")
            ours_calls, _ = traced([args.program, "MEMO.TXT", "/BAT"], scratch, env, trace)
            fair_calls, _ = traced([args.fair_program, "MEMO.TXT /BAT"], scratch, env, trace)
            floor_calls, _ = traced([args.floor], scratch, None, trace)
            rows.append(("system calls, dispatch run (strace)", f"{ours_calls}",
                         f"fair program {fair_calls}, floor {floor_calls}",
                         f"{ours_calls / fair_calls:.1f}x fair program, "
                         f"{ours_calls / floor_calls:.1f}x floor"))
            # What users run: zukira with a Japanese name in a directory on
            # the path and its screen going to a file (so converted).
            open(os.path.join(work, "\u30e1\u30e2.txt"), "w").close()
            with open(os.path.join(work, "screen-trace"), "wb") as screen:
                _, opened = traced([args.wrapper, "memo.txt"], place("traced"), env_true, trace,
                                   screen)
            os.remove(os.path.join(work, "\u30e1\u30e2.txt"))
            converters = [f for f in opened if "gconv" in f or "locale" in f]
            rows.append(("gconv modules and locale files that zukira memo.txt opens, Japanese "
                         "entry on the path, screen to a file", f"{len(converters)}", "", ""))
        else:
            notes.append("system calls: skipped, strace is not installed")
        if runtime:
            shutil.rmtree(runtime, ignore_errors=True)

        if args.only is None:
            big = os.path.join(work, "big")
            os.mkdir(big)
            cfg = os.path.join(big, "ZUKIRA.CFG")
            env_big = dict(env, ZUKIRA=big)
            for length in (46, 64):
                write_comment_file(cfg, args.reader_mib << 20, length)
                size_mb = os.path.getsize(cfg) / 1e6
                subprocess.run(["cat", cfg], stdout=subprocess.DEVNULL)  # into the page cache
                (reader, wc), _ = medians(
                    [([args.program, "MEMO.TXT", "/BAT"], {"cwd": work, "env": env_big}),
                     (["wc", "-l", cfg], {})], args.reader_rounds)
                rows.append((f"reader, {args.reader_mib} MiB of {length}-byte lines",
                             f"{size_mb / reader:.0f} MB/s", f"wc -l {size_mb / wc:.0f} MB/s",
                             f"{wc / reader:.2f}x wc -l"))
            rows.append(("peak memory, dispatch run",
                         f"{peak_kib(args.peak, [args.program, 'MEMO.TXT', '/BAT'], work, env) / 1024:.1f} MiB",
                         "", ""))
            kib = peak_kib(args.peak, [args.program, "MEMO.TXT", "/BAT"], work, env_big)
            rows.append((f"peak memory, {args.reader_mib} MiB of comments", f"{kib / 1024:.1f} MiB",
                         "", ""))
            os.remove(cfg)

            write_one_line(cfg, args.line_gib << 30)
            kib = peak_kib(args.peak, [args.program, "MEMO.TXT", "/BAT"], work, env_big)
            rows.append((f"peak memory, a {args.line_gib} GiB line", f"{kib / 1024:.1f} MiB", "", ""))
            os.remove(cfg)

    if args.only is None:
        cpu = key_wait_cpu(args.program, args.wait_seconds)
        rows.append((f"CPU of a {args.wait_seconds:g} s key wait", f"{cpu:.4f} s", "", ""))

    lines = conditions(runtime) + [
        f"load average (1 minute) at the start and after each timed row: {' '.join(loads)}",
        "each timed row: the load average (1 minute) before and after its rounds"]
    header = ("figure", "ours", "side by side", "ratio")
    if args.markdown:
        for line in lines:
            print(f"- {line}")
        print()
        for row in [header, ("---",) * 4] + rows:
            print("| " + " | ".join(row) + " |")
        print()
        for note in notes:
            print(f"- {note}")
        return
    for line in lines:
        print(line)
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(4)]
    for row in [header] + rows:
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
    for note in notes:
        print(note)


if __name__ == "__main__":
    sys.exit(main())
