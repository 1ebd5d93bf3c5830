#!/usr/bin/env python3
"""Measures what a user pays for a run of the program, side by side with a
floor in the same run, and prints the figures as a table.

  dispatch   a whole dispatch run (example configuration, built-in command
             interpreter, output redirected) against a C program that only
             writes a one-line file: ratio of medians
  reader     reading a 256 MiB configuration of comment lines followed by one
             entry, in MB/s, against wc -l on the same file
  memory     peak memory of that run, and of a 1 GiB file with no line end
  key wait   CPU seconds used by a 5-second key wait on a pseudo-terminal
"""
import argparse
import os
import pty
import select
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, cwd=None, env=None, stdin=subprocess.DEVNULL):
    """Runs argv to its end; returns (wall seconds, rusage)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=stdin,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    return time.perf_counter() - start, usage


def medians(commands, rounds):
    """Runs the commands in turn, round after round; the median of each."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, (argv, kwargs) in enumerate(commands):
            times[i].append(run(argv, **kwargs)[0])
    return [statistics.median(t) for t in times]


def peak_kib(peak, argv, cwd, env):
    """Peak resident memory of argv, measured by the small launcher peak."""
    done = subprocess.run([peak] + argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    return int(done.stderr.split()[-1])


def write_comment_file(path, size):
    line = b"' " + b"comment line of a large configuration file" + b"\r\n"
    block = line * (1 << 20 // len(line) + 1)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--peak", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--rounds", type=int, default=300)
    parser.add_argument("--reader-mib", type=int, default=256)
    parser.add_argument("--line-gib", type=int, default=1)
    parser.add_argument("--wait-seconds", type=float, default=5.0)
    args = parser.parse_args()

    rows = []
    with tempfile.TemporaryDirectory() as work:
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": work,
               "ZUKIRA": os.path.abspath(args.examples)}
        ours, floor = medians(
            [([args.program, "MEMO.TXT", "/BAT"], {"cwd": work, "env": env}),
             ([args.floor], {"cwd": work})], args.rounds)
        rows.append(("dispatch run (median)", f"{ours * 1e3:.2f} ms",
                     f"floor program {floor * 1e3:.2f} ms", f"{ours / floor:.2f}x"))

        big = os.path.join(work, "big")
        os.mkdir(big)
        cfg = os.path.join(big, "ZUKIRA.CFG")
        write_comment_file(cfg, args.reader_mib << 20)
        size_mb = os.path.getsize(cfg) / 1e6
        env_big = dict(env, ZUKIRA=big)
        subprocess.run(["cat", cfg], stdout=subprocess.DEVNULL)  # into the page cache
        reader, wc = medians(
            [([args.program, "MEMO.TXT", "/BAT"], {"cwd": work, "env": env_big}),
             (["wc", "-l", cfg], {})], 5)
        rows.append((f"reader, {args.reader_mib} MiB", f"{size_mb / reader:.0f} MB/s",
                     f"wc -l {size_mb / wc:.0f} MB/s", f"{(size_mb / reader) / (size_mb / wc):.2f}x"))
        kib = peak_kib(args.peak, [args.program, "MEMO.TXT", "/BAT"], work, env_big)
        rows.append((f"peak memory, {args.reader_mib} MiB of comments", f"{kib / 1024:.1f} MiB", "", ""))
        os.remove(cfg)

        write_one_line(cfg, args.line_gib << 30)
        kib = peak_kib(args.peak, [args.program, "MEMO.TXT", "/BAT"], work, env_big)
        rows.append((f"peak memory, {args.line_gib} GiB line", f"{kib / 1024:.1f} MiB", "", ""))
        os.remove(cfg)

    cpu = key_wait_cpu(args.program, args.wait_seconds)
    rows.append((f"CPU of a {args.wait_seconds:g} s key wait", f"{cpu:.4f} s", "", ""))

    print(f"cores: {os.cpu_count()}")
    widths = [max(len(r[i]) for r in rows + [("figure", "ours", "side by side", "ratio")]) for i in range(4)]
    header = ("figure", "ours", "side by side", "ratio")
    for row in [header] + rows:
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())


if __name__ == "__main__":
    sys.exit(main())
