"""What the end-to-end tests of zukira.exe under wine share: the wine server,
the environment of a run, and scratch directories."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# What wine's debug channels say: nothing but the one error by which a start
# that failed in wine itself can be told (see WINE_FAILURES).
WINE_DEBUG = "-all,err+virtual"
# Wine's own words when it failed a process of the run:
WINE_FAILURES = (
    # A new wine process maps the shared user data at 0x7ffe0000 before
    # anything of it runs; where something else lies there already (the heap
    # of wine64, which the kernel places anywhere in the gigabyte above it),
    # it says this on the err channel and ends with status 1. Its parent sees
    # a start that failed ("Internal error" from CreateProcess, "Can't
    # recognize" from cmd.exe), or, for the process the test starts itself,
    # status 1 and no other output.
    b"wine: failed to map the shared user data",
    # A call of a thread to the wine server that failed in wine ("sendmsg:
    # Socket operation on non-socket" has been seen, under load, in a process
    # that was ending): wine ends the thread, whatever it was doing.
    b"wine client error:",
)
# A run that wine failed is made again, up to this many tries in all.
TRIES = 3


def start_wine_server(wine):
    """One persistent server, its streams on /dev/null, so that no run's
    pipes stay open behind it (a second one finds the first and leaves).
    The prefix is WINEPREFIX's, as for every run of wine here."""
    server = shutil.which("wineserver", path=os.path.dirname(wine) + os.pathsep +
                          os.environ.get("PATH", ""))
    if server:
        subprocess.Popen([server, "-p"], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True).wait()
    # The prefix is made (half a minute) and warm before the first case, so
    # that no run of a case shows wine's own messages or waits for it.
    subprocess.run([wine, "cmd.exe", "/c", "exit"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)


def wine_failure(output):
    """The line of output in which wine said that it failed a process, or
    None."""
    for line in output.splitlines():
        if any(words in line for words in WINE_FAILURES):
            return line.decode("utf-8", "replace")
    return None


def tried(run, output, tries=TRIES):
    """run() made until wine fails none of the processes it asks for, or
    tries times: output(result) is what holds wine's own words (standard
    error, a pane). Each try again is said on a note line."""
    for attempt in range(1, tries + 1):
        result = run()
        said = wine_failure(output(result))
        if said is None or attempt == tries:
            return result
        print("note: wine failed a process (try %d of %d: %s); run again"
              % (attempt, tries, said.strip()))
        sys.stdout.flush()
    return result


def base_environment(extra=None):
    """A small, known environment: what wine needs, a UTF-8 locale (so that
    wine reads a Japanese argument right), and the case's own variables."""
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}
    for name in ("WINEPREFIX", "HOME", "USER", "WINESERVER", "WINELOADER"):
        if name in os.environ:
            env[name] = os.environ[name]
    env["WINEDEBUG"] = WINE_DEBUG
    env.update(extra or {})
    return env


def windows_path(unix_path):
    """The path of a Unix directory on wine's drive Z:, which is the root."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class Scratch:
    """A directory of its own for one run, removed at the end."""

    def __init__(self, prefix):
        self.path = tempfile.mkdtemp(prefix=prefix)

    def write(self, name, data):
        full = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)

    def read(self, name):
        try:
            with open(os.path.join(self.path, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def fail(message):
    print("FAIL: " + message)
    sys.stdout.flush()
