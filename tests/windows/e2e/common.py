"""What the end-to-end tests of zukira.exe under wine share: the wine server,
the environment of a run, and scratch directories."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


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


def base_environment(extra=None):
    """A small, known environment: what wine needs, a UTF-8 locale (so that
    wine reads a Japanese argument right), and the case's own variables."""
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}
    for name in ("WINEPREFIX", "HOME", "USER", "WINESERVER", "WINELOADER"):
        if name in os.environ:
            env[name] = os.environ[name]
    env["WINEDEBUG"] = "-all"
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
