#!/usr/bin/env bash
# Every command that README.md and the manual pages' EXAMPLES show is run here,
# in a scratch home, and what the document shows as its output must be what
# it prints, byte for byte.
#
# The documents mark their examples:
#   README.md     <!-- example NAME[; OPTION]... -->  before a ```sh block;
#   docs/zukira.1 .\" example NAME[; OPTION]...       before an .EX block;
#   docs/zukira.ja.1 the same, under .SH 例; its examples run in ja_JP.UTF-8
#                 (marked as not run where that locale is missing);
# and the block right after it (```, or .\" output and .EX), when there is
# one, is its output: standard output and standard error together, UTF-8,
# the scratch home written as /home/me. Options:
#   status N         the block ends with exit status N (else 0)
#   files A B ...    these files exist (each holding "a memo") before it runs
#   not run: REASON  it cannot run under a test (a system package)
# A shown command without a mark fails the test.
#
# The README's commands run, in order, in a checkout in ~/zukira: its source
# entries are links to the real tree, build/ holds the built zukira and
# zukira-run. Shims stand in for what must not touch the machine: sudo runs
# its command as it is, apt-get does nothing, and cmake works on the real
# build tree, installing what would go to /usr/local into ~/../root/usr/local,
# which is on PATH as /usr/local/bin would be. The manual pages' examples run
# in a home of their own for each page, with zukira installed into a prefix on
# PATH.
#   examples.sh SOURCE_DIR BUILD_DIR CMAKE [CONFIG]
set -euo pipefail
source=$1 build=$2 cmake=$3 config=${4:-}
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

# Splits a document into $work/blocks/N.{mark,cmd,out}, in order.
read_readme() {
  local state=text mark="" n=0 line
  while IFS= read -r line || [[ -n "$line" ]]; do
    case $state in
      text)
        if [[ "$line" =~ ^\<!--\ example\ (.*)\ --\>$ ]]; then
          mark=${BASH_REMATCH[1]}
        elif [[ "$line" == '```sh' ]]; then
          [[ -n "$mark" ]] || fail "README.md: a shown command without an example mark, before: $(sed -n "/^\`\`\`sh\$/,/^\`\`\`\$/p" "$source/README.md" | sed -n 2p)"
          n=$((n + 1))
          printf 'README %s\n' "$mark" >"$work/blocks/$n.mark"
          : >"$work/blocks/$n.cmd"
          mark="" state=cmd
        elif [[ -n "$line" ]]; then
          mark=""
        fi
        ;;
      cmd)
        if [[ "$line" == '```' ]]; then state=after; else printf '%s\n' "$line" >>"$work/blocks/$n.cmd"; fi
        ;;
      after)
        if [[ "$line" == '```' || "$line" == '```text' ]]; then
          : >"$work/blocks/$n.out"
          state=out
        elif [[ -n "$line" ]]; then
          state=text
        fi
        ;;
      out)
        if [[ "$line" == '```' ]]; then state=text; else printf '%s\n' "$line" >>"$work/blocks/$n.out"; fi
        ;;
    esac
  done <"$source/README.md"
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
read_readme
readme_blocks=$(ls "$work/blocks" | grep -c '\.mark$' || true)
((readme_blocks > 0)) || fail "README.md shows no marked example"
read_page zukira.1 PAGE EXAMPLES "$readme_blocks"
page_blocks=$(ls "$work/blocks" | grep -c '\.mark$' || true)
((page_blocks > readme_blocks)) || fail "docs/zukira.1 shows no marked example"
read_page zukira.ja.1 PAGE-JA 例 "$page_blocks"
(($(ls "$work/blocks" | grep -c '\.mark$') > page_blocks)) ||
  fail "docs/zukira.ja.1 shows no marked example"
japanese=""
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then japanese=ja_JP.UTF-8; fi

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
  [[ "$(cat "$readme_checkout/demo/ZUKIRAEX.BAT")" == $'cat MEMO.TXT \r' ]] ||
    fail "demo/ZUKIRAEX.BAT holds: $(cat -A "$readme_checkout/demo/ZUKIRAEX.BAT")"
  grep -qx 'cmake --build build -j --target zukira zukira-run' "$ZUKIRA_EXAMPLES_RECORD" ||
    fail "the first command does not build zukira and zukira-run alone"
}
after_build_and_test() {
  grep -qx 'cmake --build build -j' "$ZUKIRA_EXAMPLES_RECORD" || fail "the test command builds nothing"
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

total=0 run=0 not_run=0
count=$(ls "$work/blocks" | grep -c '\.mark$')
for ((n = 1; n <= count; n++)); do
  read -r doc mark <"$work/blocks/$n.mark"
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
  if [[ $doc == PAGE-JA && -z "$japanese" ]]; then reason=" no ja_JP.UTF-8 locale"; fi
  if [[ -n "$reason" ]]; then
    not_run=$((not_run + 1))
    echo "not run: $doc $name:$reason"
    continue
  fi
  lang=C.UTF-8
  if [[ $doc == README ]]; then
    root=$readme_root home=$readme_home cwd=$readme_checkout path="$readme_root/usr/local/bin"
  elif [[ $doc == PAGE ]]; then
    root=$page_root home=$page_home cwd=$page_home path="$page_root/usr/bin"
  else
    root=$page_root home=$page_ja_home cwd=$page_ja_home path="$page_root/usr/bin" lang=$japanese
  fi
  for f in $files; do
    mkdir -p "$cwd/$(dirname -- "$f")"
    echo 'a memo' >"$cwd/$f"
  done
  export ZUKIRA_EXAMPLES_RECORD="$work/record" ZUKIRA_EXAMPLES_ROOT="$root"
  got=0
  (cd "$cwd" && env -i HOME="$home" PATH="$shims:$path:$PATH" LANG="$lang" TERM=dumb \
    ZUKIRA_EXAMPLES_RECORD="$ZUKIRA_EXAMPLES_RECORD" ZUKIRA_EXAMPLES_ROOT="$root" \
    bash -e -o pipefail "$work/blocks/$n.cmd" </dev/null >"$work/got" 2>&1) || got=$?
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

echo "examples: $run run, $not_run marked as not run, of $total"
