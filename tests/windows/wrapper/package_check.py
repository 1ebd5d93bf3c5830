#!/usr/bin/env python3
"""The ZIP package of the Windows build: cpack -G ZIP makes it (in a scratch
directory, so that the build's own package is left alone), and its files are
the list that docs/windows.md gives, no more and no fewer, each under the
package's one top directory, as `unzip -l` lists them. Then each file is
checked: the programs are Windows programs, the batch file, the example,
the catalog and LICENSE are the tree's own, the example's notes name
%APPDATA%\\zukira, and README-Windows.txt is written for Windows (UTF-8 with a
byte order mark, CR LF line ends) and says what a Windows user needs."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# What README-Windows.txt must tell, and the Unix README's words that it
# must not hold.
README_TELLS = ["%LOCALAPPDATA%", "set PATH=", "%APPDATA%\\zukira", "zukira --init",
                "zukira --edit", "Notepad", "zukira --check", "NoDefaultCurrentDirectoryInExePath",
                "current folder", "125", "126, 127", "LICENSE"]
README_NEVER = ["~/.config", "$XDG_CONFIG_HOME", "man zukira", "/usr/", "sudo"]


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


def unzip_names(path):
    """The files that `unzip -l` lists, printed as it prints them."""
    unzip = shutil.which("unzip")
    if not unzip:
        sys.exit("no unzip on this machine (ZUKIRA_WINDOWS=1 tools/install-deps installs it)")
    listing = subprocess.run([unzip, "-l", path], capture_output=True, text=True, timeout=60,
                             check=True).stdout
    print(listing)
    names = []
    for line in listing.splitlines():
        found = re.match(r"\s*\d+\s+\S+\s+\S+\s+(\S.*)$", line)
        if found and not found.group(1).endswith("/"):
            names.append(found.group(1))
    return names


def source_bytes(*parts):
    with open(os.path.join(*parts), "rb") as f:
        return f.read()


def file_problems(files, source, build):
    """What is wrong with each file of the package (its path below the top
    directory -> its bytes)."""
    problems = []
    for program in ("bin/zukira.exe", "libexec/zukira/zukira.exe"):
        if not files[program].startswith(b"MZ"):
            problems.append(f"{program} is not a Windows program")
    same = {
        "share/zukira/ZUKIRA.BAT": source_bytes(source, "examples", "ZUKIRA.BAT"),
        "share/zukira/ZUKIRA.CFG": source_bytes(source, "examples", "windows", "ZUKIRA.CFG"),
        "share/locale/ja/LC_MESSAGES/zukira.mo": source_bytes(build, "locale", "ja",
                                                              "LC_MESSAGES", "zukira.mo"),
        "LICENSE": source_bytes(source, "LICENSE"),
    }
    for name, want in same.items():
        if files[name] != want:
            problems.append(f"{name} is not the tree's own")
    notes = files["share/zukira/ZUKIRA.CFG"].decode("cp932")
    if "%APPDATA%\\zukira" not in notes or "~/.config" in notes:
        problems.append("the example's notes do not name %APPDATA%\\zukira as drive A:")
    readme = files["README-Windows.txt"]
    if not readme.startswith(b"\xEF\xBB\xBF"):
        problems.append("README-Windows.txt has no byte order mark")
    if readme.replace(b"\r\n", b"").count(b"\n") or readme.replace(b"\r\n", b"").count(b"\r"):
        problems.append("README-Windows.txt has a line end other than CR LF")
    try:
        text = readme.decode("utf-8-sig")
    except UnicodeDecodeError:
        problems.append("README-Windows.txt is not UTF-8")
        text = ""
    problems += ["README-Windows.txt does not tell " + word for word in README_TELLS
                 if word not in text]
    problems += ["README-Windows.txt holds the Unix README's " + word for word in README_NEVER
                 if word in text]
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cpack", required=True)
    opts = parser.parse_args()
    want = readme_list(os.path.join(opts.source, "docs", "windows.md"))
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
        listed = unzip_names(os.path.join(out, zips[0]))
        with zipfile.ZipFile(os.path.join(out, zips[0])) as package:
            names = [info.filename for info in package.infolist() if not info.is_dir()]
            files = {name.split("/", 1)[-1]: package.read(name) for name in names}
    tops = {name.split("/", 1)[0] for name in names}
    got = sorted(name.split("/", 1)[1] for name in names)
    status = 0
    if sorted(listed) != sorted(names):
        print("unzip -l lists:", sorted(listed))
        status = 1
    if len(tops) != 1:
        print("not one top directory:", sorted(tops))
        status = 1
    if got != want:
        print("the package holds:\n  " + "\n  ".join(got))
        print("docs/windows.md lists:\n  " + "\n  ".join(want))
        return 1
    if any(name.split("/")[-1].startswith("README.") for name in got):
        print("a README of the Unix build is in the package")
        status = 1
    for problem in file_problems(files, opts.source, opts.build):
        print("FAIL:", problem)
        status = 1
    if status == 0:
        print(f"{zips[0]}: the {len(got)} files that docs/windows.md lists, each as it should be")
    return status


if __name__ == "__main__":
    sys.exit(main())
