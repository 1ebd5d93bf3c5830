# Helpers for the installation tests; sourced by their scripts.
# Every test works in one temporary directory, removed when it exits.

readonly SKIP=77

work=$(mktemp -d "${TMPDIR:-/tmp}/zukira-install.XXXXXXXX")
manifest=""
manifest_copy="$work/install_manifest.txt.kept"

cleanup() {
  if [[ -n "$manifest" ]]; then
    if [[ -f "$manifest_copy" ]]; then
      cp -p "$manifest_copy" "$manifest"
    else
      rm -f "$manifest"
    fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit "$SKIP"
}

# cmake --install and cpack rewrite <build>/install_manifest.txt, which users
# keep to uninstall: put the one found there back afterwards.
keep_install_manifest() {
  manifest="$1/install_manifest.txt"
  if [[ -f "$manifest" ]]; then cp -p "$manifest" "$manifest_copy"; fi
}

# Runs a command quietly; shows its output when it fails.
quietly() {
  local log="$work/quietly.log"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "command failed: $*"
  fi
}

# UTF-8 text as the program writes it to a file or a pipe (CP932).
cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

# Runs an installed zukira with a clean environment: no configuration,
# drive A: or home of the user's. Its output is the program's own (--raw).
#   run_zukira DIR ZUKIRA_VALUE WRAPPER ARGS... (stdin /dev/null)
# Leaves the output in $work/out and the exit status in $status.
run_zukira() {
  local dir="$1" setting="$2"
  shift 2
  local -a env_args=(PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 ZUKIRA="$setting")
  local name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [[ -n "${!name:-}" ]]; then env_args+=("$name=${!name}"); fi
  done
  mkdir -p "$work/home"
  status=0
  # The screen goes to standard error, the command's output to standard
  # output: $work/out holds the one, then the other.
  (cd "$dir" && env -i "${env_args[@]}" "$1" --raw "${@:2}" </dev/null >"$work/cmd" 2>"$work/out") ||
    status=$?
  if LC_ALL=C grep -aq '^zukira: ' "$work/out"; then
    cat "$work/out" >&2
    fail "$* said why no command ran"
  fi
  cat "$work/cmd" >>"$work/out"
}

# The output of the last run_zukira holds TEXT (UTF-8, compared as CP932).
expect_output() {
  LC_ALL=C grep -qF -- "$(cp932 "$1")" "$work/out" ||
    fail "output lacks \"$1\"; it was:$(echo; iconv -f CP932 -t UTF-8 -c "$work/out")"
}

expect_status() {
  [[ "$status" == "$1" ]] || fail "exit status $status, expected $1"
}

# Each FILE is an ELF binary without symbols, debugging data or the sections
# that only record how it was built (.comment, .note).
expect_stripped() {
  command -v readelf >/dev/null || fail "readelf is not installed"
  local file sections
  for file in "$@"; do
    sections=$(readelf -S -W "$file") || fail "$file is not an ELF binary"
    if grep -E ' \.(symtab|comment|note|debug_[a-z_]+) ' <<<"$sections" >"$work/unstripped"; then
      fail "$file is not stripped:$(echo; cat "$work/unstripped")"
    fi
  done
}

# FILE is the copyright file of Debian's machine-readable form, and grants the
# licence of LICENSE (the Expat licence), its text in full.
expect_copyright() {
  local file="$1" text
  [[ "$(head -n 1 "$file")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$file does not begin with the Format line of Debian's machine-readable form"
  grep -qx 'Upstream-Name: zukira' "$file" || fail "$file lacks Upstream-Name: zukira"
  [[ "$(sed -n '/^Files: \*$/,/^License:/p' "$file")" == $'Files: *\nCopyright: 2026 ZUKIRA Developers\nLicense: Expat' ]] ||
    fail "$file does not grant the Expat licence for all files:$(echo; cat "$file")"
  # The licence's text in the file, lines unindented and " ." as empty
  # lines, is the text of LICENSE after its copyright line.
  text=$(sed -n '/^License: Expat$/,$p' "$file" | tail -n +2 | sed 's/^ //; s/^\.$//')
  [[ "$text" == "$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")" ]] ||
    fail "the licence text of $file differs from LICENSE:$(echo; echo "$text")"
}
