#!/usr/bin/env bash
# cmake --install --strip into a temporary prefix, move the whole prefix elsewhere,
# and run the installed zukira from another directory: the wrapper finds its
# program beside itself and the chosen command runs on the file.
#   installed_tree.sh BUILD_DIR SOURCE_DIR CMAKE [CONFIG]
set -euo pipefail
build=$1 source=$2 cmake=$3 config=${4:-}
. "${BASH_SOURCE[0]%/*}/common.sh"

keep_install_manifest "$build"
quietly "$cmake" --install "$build" --prefix "$work/prefix" --strip ${config:+--config "$config"}

# What lands where, and nothing else.
expected="bin/zukira
libexec/zukira/zukira
share/applications/zukira.desktop
share/bash-completion/completions/zukira
share/doc/zukira/changelog.gz
share/doc/zukira/copyright
share/locale/ja/LC_MESSAGES/zukira.mo
share/man/ja/man1/zukira.1.gz
share/man/man1/zukira.1.gz
share/zukira/ZUKIRA.BAT
share/zukira/ZUKIRA.CFG"
actual=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[[ "$actual" == "$expected" ]] || fail "installed files:$(echo; echo "$actual")"
for f in bin/zukira libexec/zukira/zukira; do
  [[ -x "$work/prefix/$f" ]] || fail "$f is not executable"
done
for f in share/zukira/ZUKIRA.BAT share/zukira/ZUKIRA.CFG; do
  [[ ! -x "$work/prefix/$f" ]] || fail "$f is executable"
  cmp -s "$work/prefix/$f" "$source/examples/${f##*/}" ||
    fail "$f differs from examples/${f##*/} (line ends or code page changed?)"
done
for f in share/bash-completion/completions/zukira share/applications/zukira.desktop; do
  [[ ! -x "$work/prefix/$f" ]] || fail "$f is executable"
  cmp -s "$work/prefix/$f" "$source/$f" || fail "$f differs from the one in the source"
done
expect_copyright "$work/prefix/share/doc/zukira/copyright"
expect_stripped "$work/prefix/bin/zukira" "$work/prefix/libexec/zukira/zukira"
for f in share/man/man1/zukira.1:zukira.1 share/man/ja/man1/zukira.1:zukira.ja.1 \
  share/doc/zukira/changelog:changelog; do
  gzip -dc "$work/prefix/${f%:*}.gz" | cmp -s - "$source/docs/${f#*:}" ||
    fail "${f%:*}.gz does not unpack to docs/${f#*:}"
done

# The prefix moved: nothing may point back to where it was installed.
mkdir -p "$work/elsewhere"
mv "$work/prefix" "$work/elsewhere/zukira-tree"
tree="$work/elsewhere/zukira-tree"
mkdir -p "$work/files"
printf 'a memo for the installed tree\n' >"$work/files/memo.txt"

# The example configuration: MEMO,cat.
run_zukira "$work/files" "$tree/share/zukira" "$tree/bin/zukira" memo.txt
expect_status 0
expect_output "[発見/MEMO]"
expect_output "実行します>cat MEMO.TXT "
expect_output "a memo for the installed tree"
[[ ! -e "$work/files/ZUKIRAEX.BAT" ]] || fail "the launch script was left behind"

# man finds the page of the tree, and the Japanese one for -L ja in a
# Japanese locale.
if command -v man >/dev/null; then
  #   page LOCALE [MAN_OPTION...]
  page() {
    local locale=$1
    shift
    env -i PATH="$PATH" HOME="$work/home" MANPATH="$tree/share/man" MANWIDTH=80 LC_ALL="$locale" \
      man "$@" zukira 2>/dev/null
  }
  page C.UTF-8 | grep -qx 'NAME' || fail "man zukira does not show the English page"
  if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    page ja_JP.UTF-8 -L ja >"$work/page.ja" || true
    grep -qx '名前' "$work/page.ja" && grep -qF 'ファイル名の頭でファイルごとのコマンドを選ぶ' "$work/page.ja" ||
      fail "man -L ja zukira under ja_JP.UTF-8 does not show the Japanese page:$(echo; head -n 5 "$work/page.ja")"
  else
    echo "no ja_JP.UTF-8 locale: man -L ja zukira was not checked"
  fi
else
  echo "man is not installed: the installed pages were not looked up"
fi

# The moved tree still finds its message catalog.
message=$(cd "$work/files" && env -i PATH="$PATH" LANG=C.UTF-8 LANGUAGE=ja "$tree/bin/zukira" -x 2>&1 |
  head -n 1) || true
[[ "$message" == "zukira: -x というオプションはありません" ]] ||
  fail "no Japanese message from the moved tree: $message"

# The desktop entry's command line, given a file by its full path as desktops
# do, opens it; "--" keeps a name that begins with "-" a name.
read -ra desktop_command <<<"$(sed -n 's/^Exec=//p' "$tree/share/applications/zukira.desktop")"
[[ "${desktop_command[0]}" == zukira ]] || fail "the desktop entry runs ${desktop_command[0]}"
desktop_open() {
  run_zukira "$work/files" "$tree/share/zukira" "$tree/bin/zukira" \
    "${desktop_command[@]:1:${#desktop_command[@]}-2}" "$work/files/$1"
}
desktop_open memo.txt
expect_status 0
expect_output "実行します>cat MEMO.TXT "
expect_output "a memo for the installed tree"
# (The catch-all entry's command, file, may not be installed: its status is
# left aside.)
cp "$work/files/memo.txt" "$work/files/-memo.txt"
desktop_open -memo.txt
expect_output "実行します>file -MEMO.TXT "
[[ "${desktop_command[-1]}" == %f ]] || fail "the desktop entry's command ends in ${desktop_command[-1]}"

# A command that records what it got: one argument, the name as typed (one
# argument with a blank, lower case kept), in the user's directory; its exit
# status is the wrapper's.
mkdir -p "$work/cfg"
cat >"$work/r" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$#" "\$1" "\$PWD" >"$work/recorded"
exit 3
SCRIPT
chmod +x "$work/r"
printf "' recording\r\nNOTE,%s\r\n" "$work/r" >"$work/cfg/ZUKIRA.CFG"
printf 'notes\n' >"$work/files/note book.txt"
run_zukira "$work/files" "$work/cfg" "$tree/bin/zukira" "note book.txt"
expect_status 3
expect_output "[発見/NOTE]"
[[ "$(cat "$work/recorded" 2>/dev/null)" == "1
note book.txt
$(cd "$work/files" && pwd -P)" ]] || fail "the command got: $(cat "$work/recorded" 2>/dev/null)"

echo "installed tree: ok"
