#!/usr/bin/env bash
# The manual page renders without a warning, fits 80 columns, has its
# sections, and shows the program's screens as the program prints them.
#   man_page.sh PAGE WRAPPER
set -euo pipefail
page=$1 wrapper=$2
. "${BASH_SOURCE[0]%/*}/common.sh"

command -v groff >/dev/null || skip "groff is not installed"
command -v man >/dev/null || skip "man is not installed"
command -v iconv >/dev/null || skip "iconv is not installed"

warnings=$(groff -man -ww -z "$page" 2>&1)
[[ -z "$warnings" ]] || fail "groff -man -ww -z:$(echo; echo "$warnings")"

utf8=""
if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then utf8=C.UTF-8; fi
for loc in C $utf8; do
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

for section in NAME SYNOPSIS DESCRIPTION "CONFIGURATION FILE" ENVIRONMENT \
  "SCREEN TEXTS" "EXIT STATUS" FILES EXAMPLES "DIFFERENCES FROM MS-DOS"; do
  grep -qx "$section" "$rendered" || fail "no section $section"
done
for variable in ZUKIRA COMSPEC ZUKIRA_DRIVE_A ZUKIRA_DRIVE_Z ZUKIRA_PRINTER LANG LC_CTYPE; do
  grep -qw "$variable" "$rendered" || fail "the page does not name $variable"
done

# Each line of a screen, as the program prints it, stands in the page
# (indented by the page's margin; trailing blanks aside).
#   expect_screen WHAT LINES_TO_SKIP [VARIABLE=VALUE...] ARGUMENT...
expect_screen() {
  local what="$1" skip="$2" line
  shift 2
  mkdir -p "$work/cwd" "$work/home"
  # The program's own bytes (--raw); a screen that runs no command ends
  # with status 125 and a line on standard error.
  (cd "$work/cwd" && env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 "$@" </dev/null 2>/dev/null ||
    true) |
    iconv -f CP932 -t UTF-8 | tr -d '\r' | sed "s/$full_width_blank/  /g" |
    tail -n +$((skip + 1)) >"$work/screen"
  [[ -s "$work/screen" ]] || fail "no $what screen from the program"
  while IFS= read -r line; do
    line="${line%"${line##*[! ]}"}"
    [[ -z "$line" ]] && continue
    LC_ALL=$utf8 grep -qxF -- "       $line" "$rendered" ||
      fail "the page's $what screen lacks the line \"$line\""
  done <"$work/screen"
}
# After the banner line; with ZUKIRA unset, after the two lines that say so.
expect_screen help 1 "$wrapper" --raw --help
expect_screen not-found 3 "$wrapper" --raw memo.txt
mkdir -p "$work/xdg/zukira"
printf "' nothing but a comment\r\n" >"$work/xdg/zukira/ZUKIRA.CFG"
expect_screen empty-table 3 XDG_CONFIG_HOME="$work/xdg" "$wrapper" --raw memo.txt

echo "manual page: ok"
