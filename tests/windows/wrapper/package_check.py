#!/usr/bin/env python3
"""The ZIP package of the Windows build: cpack -G ZIP makes it (in a scratch
directory, so that the build's own package is left alone), and its files are
the list that docs/windows.md gives, no more and no fewer,
each under the package's one top directory."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile


def readme_list(readme):
    """The lines of the code block after the <!-- windows-zip-contents -->
    mark: the first word of each is a path, written with backslashes."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"<!-- windows-zip-contents -->\n```\n(.*?)\n```", text, re.S)
    if not found:
        sys.exit("%s has no <!-- windows-zip-contents --> block" % readme)
    return sorted(line.split()[0].replace("\\", "/") for line in found.group(1).splitlines()
                  if line.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--cpack", required=True)
    opts = parser.parse_args()
    want = readme_list(opts.readme)
    with tempfile.TemporaryDirectory(prefix="zukira-zip-") as out:
        done = subprocess.run([opts.cpack, "-G", "ZIP", "-B", out], cwd=opts.build,
                              capture_output=True, text=True, timeout=540)
        if done.returncode != 0:
            print(done.stdout, done.stderr)
            return 1
        zips = [name for name in os.listdir(out) if name.endswith(".zip")]
        if len(zips) != 1:
            print("cpack made", zips)
            return 1
        with zipfile.ZipFile(os.path.join(out, zips[0])) as package:
            names = [info.filename for info in package.infolist() if not info.is_dir()]
            sizes = {info.filename: info.file_size for info in package.infolist()}
    tops = {name.split("/", 1)[0] for name in names}
    got = sorted(name.split("/", 1)[1] for name in names)
    status = 0
    if len(tops) != 1:
        print("not one top directory:", sorted(tops))
        status = 1
    if got != want:
        print("the package holds:\n  " + "\n  ".join(got))
        print("docs/windows.md lists:\n  " + "\n  ".join(want))
        status = 1
    empty = [name for name in names if sizes[name] == 0]
    if empty:
        print("empty files:", empty)
        status = 1
    if status == 0:
        print(f"{zips[0]}: the {len(got)} files that docs/windows.md lists")
    return status


if __name__ == "__main__":
    sys.exit(main())
