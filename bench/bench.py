#!/usr/bin/env python3
"""Measures what a user pays for a run of the program, side by side with its
yardsticks in the same run, and prints the figures as one table of ratios.

  dispatch   a whole dispatch run (example configuration, built-in command
             interpreter, output redirected) against a C program that only
             writes the one-line script (the floor) and /bin/true: wall time
             and CPU time (user + system), the median of each over rounds in
             which every command runs once, in turn; each in a directory of
             its own, then all in one shared directory
  peers      run-mailcap --norun and rifle -l choosing a command for the same
             file, in rounds of their own with ours, when they are installed
  end to end the command users type, zukira memo.txt, with MEMO,true in
             ZUKIRA.CFG, against a floor of the same shape: a C wrapper that
             starts the floor program, reads the script back and runs
             sh -c 'true "$1"' zukira memo.txt (wall and CPU time of the
             children, medians of rounds in which both run in turn); then
             run-mailcap and rifle running the same true on the file, in
             rounds of their own with ours, when they are installed
  reader     reading 256 MiB of comment lines (46-byte and 64-byte lines)
             followed by one entry, against wc -l on the same file
  syscalls   the system calls of a dispatch run and of the floor, and the
             iconv modules and locale files that the run opens, by strace
             (when it is installed)
  memory     peak memory of a dispatch run, of the 256 MiB file, and of a
             1 GiB file with no line end, through the small launcher peak
  key wait   CPU seconds used by a 5-second key wait on a pseudo-terminal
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


def run(argv, cwd=None, env=None):
    """Runs argv to its end; returns (wall seconds, CPU seconds)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def runs_cleanly(argv, cwd=None, env=None):
    """Whether argv, run once, ends with status 0: the command was run."""
    done = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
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


def traced(argv, cwd, env, out):
    """The system calls of argv, by strace: (how many, the files opened)."""
    subprocess.run(["strace", "-f", "-qq", "-o", out, "-e", "trace=all"] + argv, cwd=cwd,
                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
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


def ms(seconds):
    return f"{seconds * 1e3:.2f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--wrapper", required=True)
    parser.add_argument("--floor-wrapper", required=True)
    parser.add_argument("--peak", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--rounds", type=int, default=300)
    parser.add_argument("--peer-rounds", type=int, default=30)
    parser.add_argument("--reader-rounds", type=int, default=11)
    parser.add_argument("--reader-mib", type=int, default=256)
    parser.add_argument("--line-gib", type=int, default=1)
    parser.add_argument("--wait-seconds", type=float, default=5.0)
    args = parser.parse_args()

    rows = []
    notes = []
    with tempfile.TemporaryDirectory() as work:
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": work,
               "ZUKIRA": os.path.abspath(args.examples)}
        # Each command runs in a directory of its own (siblings, so the paths
        # are alike), where each round replaces the script that it wrote
        # itself in the round before, as repeated runs of one program do.
        # Then all three in one directory, where each round replaces the
        # script of the other program: the file system may then make one
        # program pay for how the other wrote its file.
        def place(name):
            directory = os.path.join(work, name)
            os.mkdir(directory)
            with open(os.path.join(directory, "memo.txt"), "w") as f:
                f.write("a memo\n")
            return directory
        with open(os.path.join(work, "memo.txt"), "w") as f:
            f.write("a memo\n")
        rounds = f"median of {args.rounds}"
        for title, dirs in [("", [place("ours"), place("floor"), place("true")]),
                            (", one shared directory", [place("shared")] * 3)]:
            trio = [([args.program, "MEMO.TXT", "/BAT"], {"cwd": dirs[0], "env": env}),
                    ([args.floor], {"cwd": dirs[1], "env": env}),
                    (["/bin/true"], {"cwd": dirs[2], "env": env})]
            walls, cpus = medians(trio, args.rounds)
            if not title:
                ours = trio[0]
                ours_wall, floor_wall, true_wall = walls
                ours_cpu, floor_cpu, true_cpu = cpus
            rows.append((f"dispatch run{title}, wall ({rounds})", ms(walls[0]),
                         f"floor {ms(walls[1])}", f"{walls[0] / walls[1]:.2f}x the floor"))
            rows.append((f"dispatch run{title}, CPU ({rounds})", ms(cpus[0]),
                         f"floor {ms(cpus[1])}", f"{cpus[0] / cpus[1]:.2f}x the floor"))
        rows.append(("/bin/true, wall and CPU", "",
                     f"{ms(true_wall)}, {ms(true_cpu)}",
                     f"{true_wall / floor_wall:.2f}x, {true_cpu / floor_cpu:.2f}x the floor"))

        # The peers take tens of milliseconds, and a run after one of them
        # finds the caches cold: they have rounds of their own, with ours.
        where = {"cwd": work, "env": env}
        peer_rows(ours, [("run-mailcap --norun", ["run-mailcap", "--norun", "memo.txt"],
                          "run-mailcap (package mailcap)", where),
                         ("rifle -l", ["rifle", "-l", "memo.txt"], "rifle (package ranger)",
                          where)],
                  args.peer_rounds, "ours", rows, notes)

        # End to end: what a user waits for, the command that users type with
        # the command true, against the floor wrapper with the same command;
        # each in a directory of its own.
        cfg_true = os.path.join(work, "cfg-true")
        os.mkdir(cfg_true)
        with open(os.path.join(cfg_true, "ZUKIRA.CFG"), "wb") as f:
            f.write(b"MEMO,true\r\n")
        env_true = dict(env, ZUKIRA=cfg_true)
        # zukira makes a directory of the run's own under $XDG_RUNTIME_DIR,
        # which a desktop session keeps in memory (/run/user/UID, a tmpfs):
        # the same here, where /dev/shm is one; else it goes to $TMPDIR or
        # /tmp, as without a session.
        runtime = None
        if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
            runtime = tempfile.mkdtemp(prefix="zukira-bench-", dir="/dev/shm")
            env_true["XDG_RUNTIME_DIR"] = runtime
            notes.append("the end-to-end row's XDG_RUNTIME_DIR is a directory of its own "
                         "in /dev/shm (a tmpfs), as a desktop session's /run/user/UID is")
        zukira = ([args.wrapper, "memo.txt"], {"cwd": place("zukira"), "env": env_true})
        pair = [zukira,
                ([args.floor_wrapper, args.floor, "true", "memo.txt"],
                 {"cwd": place("floor-wrapper"), "env": env_true})]
        for argv, kwargs in pair:
            status = runs_cleanly(argv, **kwargs)
            if status != 0:
                sys.exit(f"{' '.join(argv)} ended with status {status}: true did not run")
        walls, cpus = medians(pair, args.rounds)
        rows.append((f"zukira memo.txt running true, wall ({rounds})", ms(walls[0]),
                     f"floor wrapper {ms(walls[1])}", f"{walls[0] / walls[1]:.2f}x the floor"))
        rows.append((f"zukira memo.txt running true, CPU ({rounds})", ms(cpus[0]),
                     f"floor wrapper {ms(cpus[1])}", f"{cpus[0] / cpus[1]:.2f}x the floor"))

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
        if runtime:
            shutil.rmtree(runtime, ignore_errors=True)

        if shutil.which("strace"):
            trace = os.path.join(work, "trace")
            ours_calls, opened = traced([args.program, "MEMO.TXT", "/BAT"], ours[1]["cwd"],
                                        env, trace)
            floor_calls, _ = traced([args.floor], os.path.join(work, "floor"), None, trace)
            rows.append(("system calls, dispatch run (strace)", f"{ours_calls}",
                         f"floor {floor_calls}", f"{ours_calls / floor_calls:.1f}x the floor"))
            converters = [f for f in opened if "gconv" in f or "locale" in f]
            rows.append(("iconv modules and locale files opened", f"{len(converters)}", "", ""))
        else:
            notes.append("system calls: skipped, strace is not installed")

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
        rows.append((f"peak memory, {args.reader_mib} MiB of comments", f"{kib / 1024:.1f} MiB", "", ""))
        os.remove(cfg)

        write_one_line(cfg, args.line_gib << 30)
        kib = peak_kib(args.peak, [args.program, "MEMO.TXT", "/BAT"], work, env_big)
        rows.append((f"peak memory, a {args.line_gib} GiB line", f"{kib / 1024:.1f} MiB", "", ""))
        os.remove(cfg)

    cpu = key_wait_cpu(args.program, args.wait_seconds)
    rows.append((f"CPU of a {args.wait_seconds:g} s key wait", f"{cpu:.4f} s", "", ""))

    print(f"cores: {os.cpu_count()}")
    header = ("figure", "ours", "side by side", "ratio")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(4)]
    for row in [header] + rows:
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
    for note in notes:
        print(note)


if __name__ == "__main__":
    sys.exit(main())
