#!/usr/bin/env bash
# ZUKIRA.BAT under DOSBox, with a stand-in ZUKIRA.EXE (stand_in.asm) that logs
# its command tail and writes a launch script. The batch file's directory
# comes before the program's on PATH, and ZUKIRA MEMO.TXT is typed in a third
# one: the batch file must start the program once, with " MEMO.TXT /BAT", in
# that directory, and then run the ZUKIRAEX.BAT that it wrote there.
#   batch_file.sh BATCH_FILE STAND_IN_SOURCE
set -euo pipefail
batch=$1 stand_in=$2
. "${BASH_SOURCE[0]%/*}/../install/common.sh"

# The file itself, with or without DOSBox: CP932 text, every line ended by
# CR LF, its four commands as they always were, and comments in English and
# in Japanese that say what the @ of its first line needs.
iconv -f CP932 -t UTF-8 "$batch" >"$work/bat.txt" || fail "ZUKIRA.BAT is not CP932 text"
[[ "$(LC_ALL=C grep -avc $'\r$' "$batch")" == 0 && "$(tail -c 1 "$batch" | od -An -c)" == *'\n'* ]] ||
  fail "a line of ZUKIRA.BAT does not end in CR LF"
commands=$'@ECHO OFF\r\nIF EXIST ZUKIRAEX.BAT DEL ZUKIRAEX.BAT\r\nZUKIRA.EXE %1 /BAT\r\nIF EXIST ZUKIRAEX.BAT ZUKIRAEX\r'
[[ "$(LC_ALL=C grep -av '^REM' "$batch")" == "$commands" ]] ||
  fail "ZUKIRA.BAT's commands are not the four it has:$(echo; LC_ALL=C grep -av '^REM' "$batch" | cat -A)"
grep -q 'The @ of @ECHO OFF needs MS-DOS 3.3' "$work/bat.txt" &&
  grep -q '@ECHO OFF の @ は MS-DOS 3.3 以降で使えます' "$work/bat.txt" ||
  fail "ZUKIRA.BAT does not say, in English and in Japanese, that @ECHO OFF needs MS-DOS 3.3"

# Asked for (ZUKIRA_DOSBOX=1, as CI asks), a missing tool is a failure, not
# a skip.
missing() {
  if [[ "${ZUKIRA_DOSBOX:-}" == 1 ]]; then fail "$1 (ZUKIRA_DOSBOX=1 asks for this test)"; fi
  skip "$1"
}
command -v dosbox >/dev/null || missing "dosbox is not installed (tools/install-deps installs it with ZUKIRA_DOSBOX=1)"
command -v nasm >/dev/null || missing "nasm is not installed (tools/install-deps installs it with ZUKIRA_DOSBOX=1)"
command -v timeout >/dev/null || skip "timeout is not installed"

c="$work/c"
mkdir -p "$c/BAT" "$c/BIN" "$c/WORK" "$work/home"
cp "$batch" "$c/BAT/ZUKIRA.BAT"
quietly nasm -f bin -o "$c/BIN/ZUKIRA.EXE" "$stand_in"
printf 'a memo\r\n' >"$c/WORK/MEMO.TXT"

# No window, no sound, and nothing read from or written to the user's home.
# The shell line that a user types runs through COMMAND /C, so that the
# batch file's end returns to this [autoexec], which then leaves DOSBox.
cat >"$work/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[cpu]
cycles=max
[autoexec]
mount c "$c"
c:
cd \\WORK
set PATH=C:\\BAT;C:\\BIN;Z:\\
command /c ZUKIRA MEMO.TXT
exit
CONF

# A batch file that starts itself instead of the program never ends: DOSBox
# is stopped after a while (SDL turns SIGTERM into a quit request that a
# running batch file does not see, hence the KILL).
status=0
(cd "$work" && env HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 30 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1) || status=$?
if ((status == 124 || status == 137)); then
  fail "DOSBox did not end within 30 seconds: ZUKIRA.BAT runs itself again and again?$(
    echo; ls -l "$c/WORK")"
fi
((status == 0)) || fail "dosbox ended with status $status:$(echo; cat "$work/dosbox.log")"

[[ -f "$c/WORK/TAIL.LOG" ]] ||
  fail "the program never ran (no TAIL.LOG in the current directory):$(echo; ls -l "$c/WORK")"
[[ "$(cat "$c/WORK/TAIL.LOG")" == $'[ MEMO.TXT /BAT]\r' ]] ||
  fail "the program ran other than once with the tail \" MEMO.TXT /BAT\"; TAIL.LOG holds:$(
    echo; cat -A "$c/WORK/TAIL.LOG")"
[[ -f "$c/WORK/RAN.TXT" ]] || fail "ZUKIRAEX.BAT did not run (no RAN.TXT)"
cmp -s "$c/WORK/RAN.TXT" "$c/WORK/MEMO.TXT" ||
  fail "ZUKIRAEX.BAT ran other than once; RAN.TXT holds:$(echo; cat -A "$c/WORK/RAN.TXT")"

echo "ZUKIRA.BAT under DOSBox: ok"
