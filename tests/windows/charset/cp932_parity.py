#!/usr/bin/env python3
"""The CP932 converter of the Windows build against glibc's, whole.

  cp932_parity.py --wine WINE --table cp932_table.exe

cp932_table.exe prints, under wine, every conversion that succeeds in
Windows' code page 932 ("api") and in the program's converter ("ours"):
each code point to CP932, and each CP932 sequence of one or two bytes to
UTF-8. The same tables are made here with glibc's iconv (charset CP932), as
the POSIX build converts: glibc's iconv drops the tag characters U+E0000 to
U+E007F without a trace, and the POSIX build refuses them instead (no CP932
form), so an empty answer for a character is a refusal. Where Windows' table
and glibc's differ, the differences are listed: that is the list that the
Windows converter must mend. Then the program's converter must give glibc's
answer for every code point and every sequence.
"""
import argparse
import ctypes
import ctypes.util
import subprocess
import sys


class Iconv:
    """glibc's iconv through ctypes: one descriptor per direction."""

    def __init__(self, to, source):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        pointer = ctypes.POINTER(ctypes.c_char_p)
        size = ctypes.POINTER(ctypes.c_size_t)
        self.libc.iconv.argtypes = [ctypes.c_void_p, pointer, size, pointer, size]
        self.cd = self.libc.iconv_open(to.encode(), source.encode())
        if self.cd == ctypes.c_void_p(-1).value:
            sys.exit("iconv has no %s to %s" % (source, to))
        self.out = ctypes.create_string_buffer(32)

    def convert(self, data):
        """The converted bytes, or None when iconv refuses them."""
        failed = ctypes.c_size_t(-1).value
        self.libc.iconv(self.cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        in_ptr = ctypes.c_char_p(ctypes.addressof(source))
        in_left = ctypes.c_size_t(len(data))
        out_ptr = ctypes.c_char_p(ctypes.addressof(self.out))
        out_left = ctypes.c_size_t(len(self.out))
        done = self.libc.iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                               ctypes.byref(out_ptr), ctypes.byref(out_left))
        if done == failed or in_left.value != 0:
            return None
        if self.libc.iconv(self.cd, None, None, ctypes.byref(out_ptr),
                           ctypes.byref(out_left)) == failed:
            return None
        return self.out.raw[:len(self.out) - out_left.value]


def code_points():
    return (c for c in range(0x110000) if not 0xD800 <= c < 0xE000)


def sequences():
    """One byte, or two after a byte of the upper half."""
    for first in range(0x100):
        yield bytes([first])
        if first >= 0x80:
            for second in range(0x100):
                yield bytes([first, second])


def glibc_tables():
    to_cp932 = Iconv("CP932", "UTF-8")
    to_utf8 = Iconv("UTF-8", "CP932")
    forward = {}
    for code in code_points():
        got = to_cp932.convert(chr(code).encode("utf-8"))
        if got:
            forward["%04X" % code] = got.hex().upper()
    backward = {}
    for seq in sequences():
        got = to_utf8.convert(seq)
        if got is not None:
            backward[seq.hex().upper()] = got.hex().upper()
    return forward, backward


def windows_tables(wine, table):
    done = subprocess.run([wine, table], capture_output=True, timeout=600,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit("cp932_table.exe ended with %d: %r" % (done.returncode, done.stderr[-400:]))
    tables = {("api", "U"): {}, ("api", "B"): {}, ("ours", "U"): {}, ("ours", "B"): {}}
    for line in done.stdout.decode("ascii").splitlines():
        who, way, source, target = line.split()
        tables[(who, way)][source] = target
    return tables


def differences(windows, glibc):
    """Each source that the two tables convert otherwise: (source, Windows'
    answer, glibc's answer), None for a refusal."""
    return [(source, windows.get(source), glibc.get(source))
            for source in sorted(set(windows) | set(glibc), key=lambda s: (len(s), s))
            if windows.get(source) != glibc.get(source)]


def shown(way, source):
    if way == "U":
        return "U+%s %s" % (source, chr(int(source, 16)))
    return "bytes %s" % source


def one_character(way, source):
    """A code point, or one byte, or a double-byte character: two bytes
    that are two characters differ where one of them does."""
    first = int(source[:2], 16)
    return way == "U" or len(source) == 2 or 0x81 <= first <= 0x9F or 0xE0 <= first <= 0xFC


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--table", required=True)
    opts = parser.parse_args()
    glibc = dict(zip("UB", glibc_tables()))
    windows = windows_tables(opts.wine, opts.table)
    failed = False
    print("Where Windows' code page 932 and glibc's CP932 differ:")
    derived = {}
    for way in "UB":
        for source, api, lib in differences(windows[("api", way)], glibc[way]):
            derived[(way, source)] = lib
            if one_character(way, source):
                print("  %-14s Windows %-6s glibc %s" % (shown(way, source), api or "-",
                                                         lib or "-"))
    print("  (and the pairs of bytes that hold one of them)")
    # The comparison sees the tables: the two that shared/host-windows.md names.
    for source, want in (("00A5", "5C"), ("203E", "7E")):
        if derived.get(("U", source)) != want:
            print("FAIL: U+%s is not among the differences with glibc's %s" % (source, want))
            failed = True
    for way in "UB":
        wrong = differences(windows[("ours", way)], glibc[way])
        for source, ours, lib in wrong[:40]:
            print("FAIL: %s: the Windows build gives %s, glibc %s"
                  % (shown(way, source), ours or "-", lib or "-"))
        if wrong:
            failed = True
        else:
            print("ok: the Windows build's %s table is glibc's: %d entries, and the %d "
                  "sources where Windows' own differs"
                  % ("code point to CP932" if way == "U" else "CP932 to UTF-8",
                     len(glibc[way]), sum(1 for w, _ in derived if w == way)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
