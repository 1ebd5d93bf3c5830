#!/usr/bin/env bash
# README.md's Architecture section names the tree as it is, and leaves the
# map of src/ to src/LAYERS: it points to src/LAYERS, every src/ folder that
# it names is a layer there (or holds layers: src/wrapper/), and src/LAYERS
# lists exactly the folders of src/ that hold its files (a folder of
# src/wrapper/ is one of them); every other folder it names exists, and
# every top folder of the tree is named.
#   tests/docs/architecture.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: architecture.sh SOURCE_DIR}
section=$(awk '/^## Architecture/{on=1; next} /^## /{on=0} on' "$src/README.md")
block=$(awk '/^```/{n++; next} n==1' <<<"$section")
[ -n "$block" ] || { echo "README.md has no Architecture section with a folder list"; exit 1; }
fail=0
grep -q 'src/LAYERS' <<<"$section" || { echo "README's Architecture does not point to src/LAYERS"; fail=1; }
layers=$(grep -vE '^[[:space:]]*(#|$)' "$src/src/LAYERS" | tr -d ' ')
for folder in $(grep -oE 'src/[a-z_]+(/[a-z_]+)*/' <<<"$section" | sed 's#^src/##; s#/$##' | sort -u); do
  grep -qE "^$folder(/|\$)" <<<"$layers" ||
    { echo "README names src/$folder/, which src/LAYERS does not list"; fail=1; }
done
actual_src=$(cd "$src/src" && find . -mindepth 2 -type f \( -name '*.h' -o -name '*.cc' \) -printf '%h\n' |
             sed 's#^\./##' | sort -u)
if [ "$(sort <<<"$layers")" != "$actual_src" ]; then
  echo "src/ holds the folders:"; echo "$actual_src"; echo "and src/LAYERS lists:"; echo "$layers"
  fail=1
fi
named=$(grep -oE '(^|[[:space:]])[a-z]+/' <<<"$block" | tr -d ' ' | sort -u || true)
for folder in $named; do
  [ -d "$src/$folder" ] || { echo "README names $folder, which is not a folder of the tree"; fail=1; }
done
for folder in $(cd "$src" && git ls-files 2>/dev/null | grep / | cut -d/ -f1 | sort -u); do
  case $folder in .*) continue ;; esac
  if ! grep -qx "$folder/" <<<"$named"; then
    echo "README's Architecture does not name the folder $folder/"
    fail=1
  fi
done
[ "$fail" = 0 ] && echo "README's Architecture names the tree as it is"
exit "$fail"
