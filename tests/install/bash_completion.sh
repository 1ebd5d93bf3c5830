#!/bin/sh
# The bash completion, sourced into a bash without any setup of its own:
# it registers itself for zukira, offers the options only where the wrapper
# reads options, and file names everywhere else.
#   bash_completion.sh COMPLETION
if [ -z "${BASH_VERSION:-}" ]; then
  if ! command -v bash >/dev/null 2>&1; then
    echo "SKIP: bash is not installed"
    exit 77
  fi
  exec bash "$0" "$@"
fi
set -euo pipefail
completion=$1
. "${BASH_SOURCE[0]%/*}/common.sh"

. "$completion"
mkdir -p "$work/files/sub"
touch "$work/files/memo.txt" "$work/files/note book.txt" "$work/files/--chapter.txt"
cd "$work/files"
registered=$(complete -p zukira) || fail "sourcing the completion registers nothing for zukira"
[[ "$registered" == "complete -F "*" zukira" ]] || fail "the completion is registered as: $registered"
function=${registered#complete -F }
function=${function% zukira}

# What completing the last word of a command line offers, one word a line
# and sorted, as the completion function leaves it in COMPREPLY.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

options=$(printf '%s\n' -h --help --version -n --dry-run -q --quiet --raw --pause --check \
  --init --edit --dos-help -- | LC_ALL=C sort)
names=$(printf '%s\n' --chapter.txt memo.txt "note book.txt" sub | LC_ALL=C sort)
# command line | what it offers (a "|" for each line end)
while IFS='|' read -r line want; do
  read -ra words <<<"$line"
  [[ "$line" == *" " ]] && words+=("")
  case $want in
    OPTIONS) want=$options ;;
    NAMES) want=$names ;;
    *) want=${want//;/$'\n'} ;;
  esac
  got=$(offered "${words[@]}")
  [[ "$got" == "$want" ]] || fail "completing \"$line\" offers:$(echo; echo "$got")"
done <<'CASES'
zukira --ch|--check
zukira --d|--dos-help;--dry-run
zukira -|OPTIONS
zukira -n --q|--quiet
zukira me|memo.txt
zukira no|note book.txt
zukira |NAMES
zukira -- --ch|--chapter.txt
zukira memo.txt --ch|--chapter.txt
zukira - --ch|--chapter.txt
zukira --check |NAMES
zukira --check --ch|--chapter.txt
zukira --check = no|note book.txt
zukira --check=no|--check=note book.txt
zukira nothing-like-it|
zukira --pau|--pause
zukira --pause = |always;error
zukira --pause = al|always
zukira --pause = always --q|--quiet
zukira --pause = always me|memo.txt
zukira --pause --q|--quiet
zukira --pause=a|--pause=always
CASES

echo "bash completion: ok"
