#!/usr/bin/env bash
# The manual page renders without a warning, fits 80 columns, has its
# sections, and shows the program's screens as the program prints them.
# LANGUAGE is en (docs/zukira.1) or ja (docs/zukira.ja.1, UTF-8 source, which
# renders in ja_JP.UTF-8 where that locale exists, else in C.UTF-8).
#   man_page.sh PAGE WRAPPER PROGRAM [LANGUAGE]
set -euo pipefail
page=$1 wrapper=$2 program=$3 language=${4:-en}
. "${BASH_SOURCE[0]%/*}/common.sh"

command -v groff >/dev/null || skip "groff is not installed"
command -v man >/dev/null || skip "man is not installed"
command -v iconv >/dev/null || skip "iconv is not installed"

# -k: preconv reads the page's encoding (the English page is ASCII).
for device in ps utf8; do
  warnings=$(LC_ALL=C.UTF-8 groff -k -T"$device" -man -ww -z "$page" 2>&1)
  [[ -z "$warnings" ]] || fail "groff -k -T$device -man -ww -z:$(echo; echo "$warnings")"
done

utf8=""
if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then utf8=C.UTF-8; fi
locales="C $utf8"
if [[ $language == ja ]]; then
  locales=$utf8
  if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    utf8=ja_JP.UTF-8 locales="$locales $utf8"
  else
    echo "no ja_JP.UTF-8 locale: the Japanese page is rendered in C.UTF-8 only"
  fi
fi
for loc in $locales; do
  warnings=$(HOME="$work" LC_ALL=$loc MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "man --warnings ($loc):$(echo; echo "$warnings")"
done
[[ -n "$utf8" ]] || skip "no UTF-8 locale to render the Japanese texts"

rendered="$work/zukira.txt"
# man's col(1) step turns the full-width blank into two blanks; so do the
# comparisons below.
full_width_blank=$'\xe3\x80\x80'
HOME="$work" LC_ALL=$utf8 MANWIDTH=80 man -l "$page" 2>/dev/null |
  sed "s/$full_width_blank/  /g" >"$rendered"
widest=$(LC_ALL=$utf8 wc -L <"$rendered")
((widest <= 80)) || fail "a line of the page is $widest columns wide"
# man squeezes empty lines; the screens are compared as groff sets them.
screens="$work/screens.txt"
LC_ALL=$utf8 groff -k -man -Tutf8 -P-cbou -rLL=73n "$page" 2>/dev/null |
  sed "s/$full_width_blank/  /g" >"$screens"

# The sections of man-pages(7), in their order (in Japanese as the Japanese
# pages of man-pages name them).
if [[ $language == ja ]]; then
  want_sections="名前|書式|説明|オプション|終了ステータス|環境変数|ファイル|注意|例|関連項目|"
  subsections=("設定ファイル" "画面の文字列" "安全性" "MS-DOS との違い")
else
  want_sections="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|ENVIRONMENT|FILES|NOTES|EXAMPLES|SEE ALSO|"
  subsections=("The configuration file" "Screen texts" Safety "Differences from MS-DOS")
fi
sections=$(grep -E '^[^[:space:]]' "$rendered" | grep -v 'ZUKIRA(1)' | tr '\n' '|')
[[ "$sections" == "$want_sections" ]] || fail "the sections are: $sections"
for subsection in "${subsections[@]}"; do
  grep -qx "   $subsection" "$rendered" || fail "no subsection $subsection"
done
for variable in ZUKIRA COMSPEC ZUKIRA_DRIVE_A ZUKIRA_DRIVE_Z ZUKIRA_PRINTER XDG_CONFIG_HOME HOME \
  LC_ALL LC_CTYPE LANG LANGUAGE LC_MESSAGES; do
  grep -qw "$variable" "$rendered" || fail "the page does not name $variable"
done

# A screen, as the program prints it, stands in the page line for line, its
# empty lines included (indented by the page's margin; trailing blanks aside).
#   expect_screen WHAT LINES_TO_SKIP [VARIABLE=VALUE...] ARGUMENT...
expect_screen() {
  local what="$1" skip="$2" line
  shift 2
  mkdir -p "$work/cwd" "$work/home"
  # The program's own bytes (--raw), which the wrapper shows on standard
  # error when standard output is not a terminal; a screen that runs no
  # command ends with status 125 and the wrapper's own lines after it.
  (cd "$work/cwd" && env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 "$@" </dev/null 2>&1 ||
    true) | LC_ALL=C grep -av -e '^zukira: ' -e '^usage: ' -e '^       zukira ' |
    iconv -f CP932 -t UTF-8 | tr -d '\r' | sed "s/$full_width_blank/  /g" |
    tail -n +$((skip + 1)) >"$work/screen"
  [[ -s "$work/screen" ]] || fail "no $what screen from the program"
  local -a want page
  while IFS= read -r line; do
    line="${line%"${line##*[! ]}"}"
    want+=("${line:+       $line}")
  done <"$work/screen"
  mapfile -t page <"$screens"
  local i j
  for ((i = 0; i + ${#want[@]} <= ${#page[@]}; i++)); do
    for ((j = 0; j < ${#want[@]}; j++)); do
      line="${page[i + j]}"
      [[ "${line%"${line##*[! ]}"}" == "${want[j]}" ]] || continue 2
    done
    return 0
  done
  fail "the page does not show the $what screen as the program prints it:$(echo; cat "$work/screen")"
}
# After the banner line; with ZUKIRA unset, after the two lines that say so;
# the empty table after its heading too.
expect_screen start-refusal 1 "$program" MEMO.TXT
expect_screen missing-name 1 "$wrapper" --raw
expect_screen help 1 "$wrapper" --raw --dos-help
expect_screen not-found 3 "$wrapper" --raw memo.txt
mkdir -p "$work/xdg/zukira"
printf "' nothing but a comment\r\n" >"$work/xdg/zukira/ZUKIRA.CFG"
expect_screen empty-table 4 XDG_CONFIG_HOME="$work/xdg" "$wrapper" --raw memo.txt
expect_screen error 3 ZUKIRA=no-such-dir "$wrapper" --raw memo.txt

# Every fixed text of the program and its interpreter is explained here.
for text in "File creation error" "Bad command or file name" "*Break*" \
  "エラー処理中にエラーが起きました NO." "何かキーを押してください"; do
  LC_ALL=$utf8 grep -qF -- "$text" "$rendered" || fail "the page does not explain \"$text\""
done

echo "manual page: ok"
