#!/usr/bin/env bash
# Every command block that the documents show is run here, in a scratch home,
# and what a document shows as its output must be what it prints, byte for
# byte. The documents are README.md, CONTRIBUTING.md, docs/*.md and
# bench/README.md (in that order), and the manual pages' EXAMPLES.
#
# The documents mark their examples:
#   Markdown      <!-- example NAME[; OPTION]... --> right before a ```sh
#                 block, or a ```bat block (Windows: run by cmd.exe under
#                 wine where wine and a cross-built ZIP are there);
#   docs/zukira.1 .\" example NAME[; OPTION]...       before an .EX block;
#   docs/zukira.ja.1 the same, under .SH 例; its examples run in ja_JP.UTF-8
#                 (marked as not run where that locale is missing);
# and the block right after it (```, or .\" output and .EX), when there is
# one, is its output: standard output and standard error together, UTF-8,
# the scratch home written as /home/me. Options:
#   status N         the block ends with exit status N (else 0)
#   files A B ...    these files exist (each holding "a memo") before it runs
#   not run: REASON (covered by TEST[, TEST]...)
#                    it cannot run under a test; the named tests, which must
#                    exist, show what it would
# A command block without a mark fails the test, and so does a block of
# another kind of commands (```bash, ```console ...).
#
# Every test that a document names (`install.man_page`, `Wrapper.Foo`,
# `windows.e2e.pipes`, `windows.wrapper.*`: a word whose part before the first
# dot begins a test's name) must be a test of `ctest -N` in the build tree or
# of the Windows build (tests/windows), and every tests/ path it names must
# exist.
#
# The Markdown commands run, in order, in a checkout in ~/zukira: its source
# entries are links to the real tree, build/ holds the built zukira and
# zukira-run. Shims stand in for what must not touch the machine: sudo runs
# its command as it is, apt-get does nothing, cmake works on the real build
# tree, installing what would go to /usr/local into ~/../root/usr/local,
# which is on PATH as /usr/local/bin would be, and ctest lists the real build
# tree's tests (running them is the suite's own work). The manual pages'
# examples run in a home of their own for each page, with zukira installed
# into a prefix on PATH.
#   examples.sh SOURCE_DIR BUILD_DIR CMAKE CTEST [CONFIG]
set -euo pipefail
source=$1 build=$2 cmake=$3 ctest=$4 config=${5:-}
. "$source/tests/install/common.sh"

command -v iconv >/dev/null || skip "iconv is not installed"
locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$' || skip "no C.UTF-8 locale"
export LC_ALL=C.UTF-8

keep_install_manifest "$build"

# --- Reading the marked blocks ------------------------------------------------

# roff text as it renders in an example: \- \e \(aq \(dq \(ga \& \~ \[uXXXX].
unroff() {
  local text=$1
  while [[ "$text" =~ ^(.*)\\\[u([0-9A-F]{4})\](.*)$ ]]; do
    text="${BASH_REMATCH[1]}$(printf "\\u${BASH_REMATCH[2]}")${BASH_REMATCH[3]}"
  done
  text=${text//\\-/-}
  text=${text//\\(aq/\'}
  text=${text//\\(dq/\"}
  text=${text//\\(ga/\`}
  text=${text//\\&/}
  text=${text//\\~/ }
  text=${text//\\e/\\}
  printf '%s\n' "$text"
}

# Appends the blocks of the Markdown file FILE (relative to the source) to
# $work/blocks/N.{mark,cmd,out,kind}, in order, as document FILE.
read_markdown() {
  local file=$1 state=text mark="" n line kind
  n=$(ls "$work/blocks" | grep -c '\.mark$' || true)
  while IFS= read -r line || [[ -n "$line" ]]; do
    # After a command block: its output block, or the text goes on.
    if [[ $state == after && "$line" != '```' && "$line" != '```text' && -n "$line" &&
      ! "$line" =~ ^\<(details|summary) ]]; then
      state=text
    fi
    case $state in
      text)
        if [[ "$line" =~ ^\<!--\ example\ (.*)\ --\>$ ]]; then
          mark=${BASH_REMATCH[1]}
        elif [[ "$line" == '```sh' || "$line" == '```bat' ]]; then
          kind=${line#\`\`\`}
          [[ -n "$mark" ]] || fail "$file: a shown command without an example mark, before: $(sed -n "/^\`\`\`$kind\$/,/^\`\`\`\$/p" "$source/$file" | sed -n 2p)"
          n=$((n + 1))
          printf '%s %s\n' "$file" "$mark" >"$work/blocks/$n.mark"
          echo "$kind" >"$work/blocks/$n.kind"
          : >"$work/blocks/$n.cmd"
          mark="" state=cmd
        elif [[ "$line" =~ ^\`\`\`[a-z] && "$line" != '```text' ]]; then
          fail "$file: a block of ${line#\`\`\`}, which this test cannot run: write it as \`\`\`sh"
        elif [[ "$line" == '```' || "$line" == '```text' ]]; then
          mark="" state=shown
        elif [[ -n "$line" ]]; then
          mark=""
        fi
        ;;
      shown)
        [[ "$line" != '```' ]] || state=text
        ;;
      cmd)
        if [[ "$line" == '```' ]]; then state=after; else printf '%s\n' "$line" >>"$work/blocks/$n.cmd"; fi
        ;;
      after)
        if [[ "$line" == '```' || "$line" == '```text' ]]; then
          : >"$work/blocks/$n.out"
          state=out
        fi
        ;;
      out)
        if [[ "$line" == '```' ]]; then state=text; else printf '%s\n' "$line" >>"$work/blocks/$n.out"; fi
        ;;
    esac
  done <"$source/$file"
  [[ $state == text || $state == after ]] || fail "$file: a block that does not end"
}

#   read_page FILE DOC SECTION N: the blocks of FILE's section SECTION, as
#   document DOC, numbered from N + 1.
read_page() {
  local file=$1 doc=$2 section=$3 n=$4 state=text mark="" line in_examples=no
  while IFS= read -r line || [[ -n "$line" ]]; do
    if [[ "$line" == .SH* ]]; then
      [[ "$line" == ".SH $section" ]] && in_examples=yes || in_examples=no
      continue
    fi
    [[ $in_examples == yes ]] || continue
    case $state in
      text | after)
        if [[ "$line" =~ ^\.\\\"\ example\ (.*)$ ]]; then
          mark=${BASH_REMATCH[1]}
          state=text
        elif [[ "$line" == '.\" output' && $state == after ]]; then
          state=want_out
        elif [[ "$line" == .EX ]]; then
          [[ -n "$mark" ]] || fail "docs/$file: an example in $section without a mark"
          n=$((n + 1))
          printf '%s %s\n' "$doc" "$mark" >"$work/blocks/$n.mark"
          : >"$work/blocks/$n.cmd"
          mark="" state=cmd
        fi
        ;;
      cmd)
        if [[ "$line" == .EE ]]; then state=after; else unroff "$line" >>"$work/blocks/$n.cmd"; fi
        ;;
      want_out)
        if [[ "$line" == .EX ]]; then : >"$work/blocks/$n.out"; state=out; fi
        ;;
      out)
        if [[ "$line" == .EE ]]; then state=text; else unroff "$line" >>"$work/blocks/$n.out"; fi
        ;;
    esac
  done <"$source/docs/$file"
}

mkdir -p "$work/blocks"
markdown=(README.md CONTRIBUTING.md)
for file in "$source"/docs/*.md; do markdown+=("docs/${file##*/}"); done
markdown+=(bench/README.md)
for file in "${markdown[@]}"; do
  [[ -f "$source/$file" ]] || fail "$file is missing"
  read_markdown "$file"
done
grep -qx 'README.md build-and-demo' "$work"/blocks/*.mark || fail "README.md shows no build-and-demo command"
grep -qx 'README.md build-and-test' "$work"/blocks/*.mark || fail "README.md shows no build-and-test command"
markdown_blocks=$(ls "$work/blocks" | grep -c '\.mark$' || true)
read_page zukira.1 PAGE EXAMPLES "$markdown_blocks"
page_blocks=$(ls "$work/blocks" | grep -c '\.mark$' || true)
((page_blocks > markdown_blocks)) || fail "docs/zukira.1 shows no marked example"
read_page zukira.ja.1 PAGE-JA 例 "$page_blocks"
(($(ls "$work/blocks" | grep -c '\.mark$') > page_blocks)) ||
  fail "docs/zukira.ja.1 shows no marked example"
japanese=""
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then japanese=ja_JP.UTF-8; fi

# --- The tests that the documents name ----------------------------------------

# The tests of this build tree, and every add_test(NAME ...) of the tests'
# CMake files, ${group} taken from the foreach() of the file: the Windows
# build's, and those that a build may leave out (windows.under_wine without
# ZUKIRA_WINDOWS_TESTS).
known="$work/known-tests"
"$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' >"$known"
(($(wc -l <"$known") > 0)) || fail "ctest -N lists no test in $build"
while IFS= read -r -d '' list; do
  python3 - "$list" >>"$known" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
loops = dict((m.group(1), m.group(2).split()) for m in re.finditer(r"foreach\((\w+)\s+([^)]*)\)", text))
for name in re.findall(r"add_test\(NAME\s+(\S+)", text):
    var = re.search(r"\$\{(\w+)\}", name)
    if var:
        for value in loops.get(var.group(1), []):
            print(name.replace(var.group(0), value))
    else:
        print(name)
PY
done < <(find "$source/tests" -name CMakeLists.txt -print0)
grep -q '^windows\.e2e\.pipes$' "$known" || fail "the Windows tests could not be read from tests/windows"
# The first part of every name: a word in the documents that begins so
# names a test.
prefixes="$work/test-prefixes"
sed 's/\..*//' "$known" | LC_ALL=C sort -u >"$prefixes"

#   is_test PATTERN: PATTERN (a name, * for any text) is one test or more.
is_test() {
  local pattern=$1 name
  while IFS= read -r name; do
    # shellcheck disable=SC2053
    [[ "$name" == $pattern ]] && return 0
  done <"$known"
  return 1
}

# Words of the documents that name tests: in Markdown what stands between
# backquotes, in the manual pages any word.
named_tests() {
  local file
  for file in "${markdown[@]}"; do
    grep -o '`[^`]*`' "$source/$file" | tr -d '`' | sed "s|^|$file |"
  done
  for file in docs/zukira.1 docs/zukira.ja.1; do
    grep -oE '[A-Za-z][A-Za-z0-9_/]*\.[A-Za-z0-9_./*]+' "$source/$file" | sed "s|^|$file |"
  done
}
claims=0
while read -r file word; do
  word=${word%.} word=${word%,}
  [[ "$word" =~ ^[A-Za-z][A-Za-z0-9_/]*\.[A-Za-z0-9_./*]+$ ]] || continue
  case ${word##*.} in
    h | cc | c | md | txt | cfg | CFG | BAT | bat | py | sh | cmake | exe | EXE | zip | deb | 1 | mo | gz | desktop | TXT) continue ;;
  esac
  grep -qxF "${word%%.*}" "$prefixes" || continue
  claims=$((claims + 1))
  is_test "$word" || fail "$file names the test $word, which is neither in ctest -N nor among the Windows tests"
done < <(named_tests)
while read -r file path; do
  path=${path%.} path=${path%,} path=${path%:}
  [[ -e "$source/$path" ]] || fail "$file names $path, which does not exist"
done < <(for file in "${markdown[@]}"; do grep -o '`tests/[^` ]*`' "$source/$file" | tr -d '`' | sed "s|^|$file |"; done)

# --- The scratch machine ------------------------------------------------------

shims="$work/shims"
mkdir -p "$shims"
cat >"$shims/sudo" <<'SHIM'
#!/usr/bin/env bash
exec "$@"
SHIM
cat >"$shims/apt-get" <<'SHIM'
#!/usr/bin/env bash
echo "apt-get $*" >>"$ZUKIRA_EXAMPLES_RECORD"
SHIM
# cmake: -S . -B build in the checkout is the configured build tree; --build
# builds the real one (up to date, so quickly); --install installs it, into
# the scratch /usr/local unless a prefix is given, and leaves the list of the
# installed files in the checkout's build/ as cmake does.
cat >"$shims/cmake" <<SHIM
#!/usr/bin/env bash
set -euo pipefail
real="$cmake" build="$build" config="$config"
SHIM
cat >>"$shims/cmake" <<'SHIM'
echo "cmake $*" >>"$ZUKIRA_EXAMPLES_RECORD"
if [[ "$*" == "-S . -B build" ]]; then
  [[ -L CMakeLists.txt ]] || { echo "cmake -S . -B build outside the checkout" >&2; exit 1; }
  exit 0
fi
case "${1:-} ${2:-}" in
  "--build build")
    shift 2
    exec "$real" --build "$build" ${config:+--config "$config"} "$@" >/dev/null ;;
  "--install build")
    shift 2
    prefix=()
    [[ " $* " == *" --prefix "* ]] || prefix=(--prefix "$ZUKIRA_EXAMPLES_ROOT/usr/local")
    "$real" --install "$build" ${config:+--config "$config"} "${prefix[@]}" "$@" >/dev/null
    cp "$build/install_manifest.txt" build/install_manifest.txt ;;
  *) echo "cmake $*: not a command of the documents" >&2; exit 1 ;;
esac
SHIM
# ctest: the documents' test command lists the real build tree's tests; the
# suite that holds this test runs them.
cat >"$shims/ctest" <<SHIM
#!/usr/bin/env bash
set -euo pipefail
real="$ctest" build="$build"
SHIM
cat >>"$shims/ctest" <<'SHIM'
echo "ctest $*" >>"$ZUKIRA_EXAMPLES_RECORD"
[[ "${1:-} ${2:-}" == "--test-dir build" ]] || { echo "ctest $*: not a command of the documents" >&2; exit 1; }
"$real" --test-dir "$build" -N >/dev/null
SHIM
chmod +x "$shims"/*

# A home with a checkout in ~/zukira.
new_home() {
  local home="$1/home/me"
  mkdir -p "$home"
  echo "$home"
}
checkout_in() {
  local dir="$1/zukira" entry
  mkdir -p "$dir/build"
  # Folders are folders of links, so that what an example writes stays here.
  for entry in "$source"/* "$source"/.ci; do
    [[ -e "$entry" && "${entry##*/}" != build ]] || continue
    if [[ -d "$entry" ]]; then
      mkdir "$dir/${entry##*/}"
      ln -s "$entry"/* "$dir/${entry##*/}/"
    else
      ln -s "$entry" "$dir/${entry##*/}"
    fi
  done
  ln -s "$build/zukira" "$dir/build/zukira"
  ln -s "$build/zukira-run" "$dir/build/zukira-run"
  echo "$dir"
}

readme_root="$work/readme"
readme_home=$(new_home "$readme_root")
readme_checkout=$(checkout_in "$readme_home")
page_root="$work/page"
page_home=$(new_home "$page_root")
page_ja_home=$(new_home "$work/page-ja")
quietly "$cmake" --install "$build" --prefix "$page_root/usr" ${config:+--config "$config"}

# --- Running them -------------------------------------------------------------

# Checks that follow one example, by its name.
after_build_and_demo() {
  # The run wrote its launch script in a directory of its own: the user's
  # holds what it held.
  [[ "$(ls -A "$readme_checkout/demo")" == memo.txt ]] ||
    fail "demo/ holds: $(ls -A "$readme_checkout/demo")"
  [[ ! -e "$readme_checkout/ZUKIRAEX.BAT" ]] || fail "the first command left ZUKIRAEX.BAT"
  grep -qx 'cmake --build build -j --target zukira zukira-run' "$ZUKIRA_EXAMPLES_RECORD" ||
    fail "the first command does not build zukira and zukira-run alone"
  ! grep -q '^apt-get' "$ZUKIRA_EXAMPLES_RECORD" || fail "the first command installs packages"
}
after_build_and_test() {
  grep -qx 'cmake --build build -j' "$ZUKIRA_EXAMPLES_RECORD" || fail "the test command builds nothing"
  grep -qx 'ctest --test-dir build --output-on-failure' "$ZUKIRA_EXAMPLES_RECORD" ||
    fail "the test command runs no tests"
}
after_windows_zip() {
  grep -q 'a memo' "$work/got" || fail "zukira memo.txt under wine showed no memo: $(cat "$work/got")"
}
after_install() {
  [[ -x "$readme_root/usr/local/bin/zukira" ]] || fail "nothing installed into /usr/local"
}
after_uninstall() {
  local left
  left=$(cd "$readme_root/usr/local" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
  [[ "$left" == "$(printf '%s\n' bin libexec share share/applications share/bash-completion \
    share/bash-completion/completions share/doc share/locale share/locale/ja \
    share/locale/ja/LC_MESSAGES share/man share/man/ja share/man/ja/man1 share/man/man1 |
    LC_ALL=C sort)" ]] ||
    fail "the uninstall left:$(echo; echo "$left")"
}

# A ```bat block: cmd.exe under wine runs it, in a prefix of its own, with
# the cross-built ZIP (tools/windows-tests builds into build/windows; cpack
# -G ZIP leaves the ZIP there). Wine has no tar: this script unpacks the ZIP
# into %LOCALAPPDATA% beforehand, and a tar.exe of its own (built with the
# cross compiler that built the ZIP) checks that it is asked for just that.
windows_zip=""
for candidate in "$build"/windows/zukira-*-win64.zip; do
  [[ -f "$candidate" ]] && windows_zip=$candidate
done
why_no_windows=""
if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  why_no_windows="wine is not installed"
elif ! command -v x86_64-w64-mingw32-gcc >/dev/null; then
  why_no_windows="mingw-w64 is not installed"
elif [[ -z "$windows_zip" ]]; then
  why_no_windows="no cross-built ZIP in $build/windows (cpack -G ZIP there makes it)"
fi
# Wine here has no preloader, and a start whose heap the kernel puts over
# 0x7ffe0000 ends at once (tools/windows-tests says more): the blocks' wine
# runs without address randomization, as the Windows tests do.
wine() {
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    setarch "$(uname -m)" -R wine "$@"
  else
    command wine "$@"
  fi
}
run_bat() {
  local n=$1 cwd=$2 out=$3 prefix="$work/wineprefix" bin="$work/winebin" local_dir
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -d "$prefix" ]]; then
    mkdir -p "$prefix" "$bin"
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
    cat >"$bin/tar.c" <<'TAR'
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "-xf") == 0 && strstr(argv[2], ".zip") != NULL &&
      strcmp(argv[3], "-C") == 0) {
    return 0;
  }
  fprintf(stderr, "tar: not the documented command\n");
  return 2;
}
TAR
    x86_64-w64-mingw32-gcc -o "$bin/tar.exe" "$bin/tar.c"
  fi
  local_dir=$(wine cmd.exe /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
  local_dir=$(winepath -u "$local_dir" 2>/dev/null)
  rm -rf "$local_dir"/zukira-*-win64 "$(winepath -u "$(wine cmd.exe /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null)/zukira"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$windows_zip" "$local_dir"
  cp "$windows_zip" "$cwd/"
  # Each line, as with bash -e, ends the script when it fails.
  { echo '@echo off'; sed 's/$/\nif errorlevel 1 exit \/b %errorlevel%/' "$work/blocks/$n.cmd"; } |
    sed 's/$/\r/' >"$cwd/example.bat"
  (cd "$cwd" && WINEPATH="$(winepath -w "$bin")" wine cmd.exe /c example.bat </dev/null >"$out" 2>&1)
}

total=0 run=0 not_run=0
count=$(ls "$work/blocks" | grep -c '\.mark$')
for ((n = 1; n <= count; n++)); do
  read -r doc mark <"$work/blocks/$n.mark"
  kind=sh
  [[ ! -f "$work/blocks/$n.kind" ]] || kind=$(cat "$work/blocks/$n.kind")
  name=${mark%%;*}
  total=$((total + 1))
  status=0 files="" reason=""
  IFS=';' read -ra options <<<"$mark"
  for option in "${options[@]:1}"; do
    option=${option# }
    case $option in
      status\ *) status=${option#status } ;;
      files\ *) files=${option#files } ;;
      not\ run:*) reason=${option#not run:} ;;
      *) fail "$doc example $name: unknown option \"$option\"" ;;
    esac
  done
  if [[ -n "$reason" ]]; then
    [[ "$reason" =~ \(covered\ by\ ([^\)]*)\)$ ]] ||
      fail "$doc example $name: \"not run:$reason\" names no test that covers it (covered by TEST)"
    IFS=',' read -ra covering <<<"${BASH_REMATCH[1]}"
    for test in "${covering[@]}"; do
      test=${test# }
      is_test "$test" || fail "$doc example $name is covered by $test, which is not a test"
    done
  fi
  if [[ -z "$reason" && $kind == bat && -n "$why_no_windows" ]]; then
    reason=" $why_no_windows (covered by windows.package, windows.wrapper.real)"
  fi
  if [[ -z "$reason" && $doc == PAGE-JA && -z "$japanese" ]]; then
    reason=" no ja_JP.UTF-8 locale (covered by install.man_page_ja)"
  fi
  if [[ -n "$reason" ]]; then
    not_run=$((not_run + 1))
    echo "not run: $doc $name:$reason"
    continue
  fi
  lang=C.UTF-8
  if [[ $doc == PAGE ]]; then
    root=$page_root home=$page_home cwd=$page_home path="$page_root/usr/bin"
  elif [[ $doc == PAGE-JA ]]; then
    root=$page_root home=$page_ja_home cwd=$page_ja_home path="$page_root/usr/bin" lang=$japanese
  else
    root=$readme_root home=$readme_home cwd=$readme_checkout path="$readme_root/usr/local/bin"
  fi
  for f in $files; do
    mkdir -p "$cwd/$(dirname -- "$f")"
    echo 'a memo' >"$cwd/$f"
  done
  export ZUKIRA_EXAMPLES_RECORD="$work/record" ZUKIRA_EXAMPLES_ROOT="$root"
  got=0
  if [[ $kind == bat ]]; then
    cwd="$work/windows-$n"
    mkdir -p "$cwd"
    for f in $files; do echo 'a memo' >"$cwd/$f"; done
    run_bat "$n" "$cwd" "$work/got" || got=$?
  else
    (cd "$cwd" && env -i HOME="$home" PATH="$shims:$path:$PATH" LANG="$lang" TERM=dumb \
      ZUKIRA_EXAMPLES_RECORD="$ZUKIRA_EXAMPLES_RECORD" ZUKIRA_EXAMPLES_ROOT="$root" \
      bash -e -o pipefail "$work/blocks/$n.cmd" </dev/null >"$work/got" 2>&1) || got=$?
  fi
  sed -i "s|$home|/home/me|g" "$work/got"
  [[ "$got" == "$status" ]] ||
    fail "$doc example $name ends with status $got, not $status:$(echo; cat "$work/blocks/$n.cmd"; echo "--- it printed:"; cat "$work/got")"
  if [[ -f "$work/blocks/$n.out" ]]; then
    cmp -s "$work/blocks/$n.out" "$work/got" ||
      fail "$doc example $name prints what the document does not show:$(echo; diff "$work/blocks/$n.out" "$work/got" | cat -A)"
  fi
  if declare -F "after_${name//-/_}" >/dev/null; then "after_${name//-/_}"; fi
  run=$((run + 1))
done

echo "examples: $run run, $not_run marked as not run, of $total; $claims names of tests, all found"
