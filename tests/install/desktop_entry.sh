#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a word, and runs in
# a terminal, where the program shows its screen and reads its keys (the
# installed-tree test runs its command line).
#   desktop_entry.sh ENTRY
set -euo pipefail
entry=$1
. "${BASH_SOURCE[0]%/*}/common.sh"

command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is not installed"
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate:$(echo; echo "$said")"
[[ -z "$said" ]] || fail "desktop-file-validate:$(echo; echo "$said")"

key() { sed -n "s/^$1=//p" "$entry"; }
[[ "$(key Terminal)" == true ]] || fail "Terminal=$(key Terminal)"

echo "desktop entry: ok"
