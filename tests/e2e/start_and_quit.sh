#!/bin/bash
# qel under qelrun on a palmtop root with a list file: a fresh start records
# the zoom and writes the settings file, Esc quits with 99 (so the loader
# ends with 0) and gives the zoom back; a start after a launch shows the
# pause prompt, takes no new zoom and resumes on the saved place; the heap
# size in palmtop.ini makes the out-of-memory stops real.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/d"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY
export QEL_ROOT="$root" QEL_DISPLAY=headless QEL_SERVICE_LOG="$QEL_SCRATCH/services.log"
settings_line() { tr -d '\r' <"$root/c/_dat/applst.env" | sed -n "$1p"; }
# A list of two applications.
{
  list_header 2
  for name in '&Alpha' '&Beta'; do app "$name" 'c:\apps\x.bat' '' '\x00SCFPRE\x00'; done
} >"$root/c/_dat/applst.dat"
printf 'zoom=85\n' >"$root/palmtop.ini"

# 0. Started by hand, without the marker: the message and 0 before any host
# setting is judged or a display opened. An unusable root, an X display that
# is not there and a service log are all left alone.
for args in "" hello "hello ~x"; do
  status=0
  # shellcheck disable=SC2086
  QEL_ROOT=/nonexistent QEL_DISPLAY=sdl DISPLAY=:97 QEL_CLOCK=bad \
    QEL_SERVICE_LOG="$QEL_SCRATCH/by-hand.log" timeout 30 "$QEL_BIN/qel" $args \
    >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status" 0 "exit code without the marker ($args)"
  expect_eq "$(cat "$QEL_SCRATCH/out")" "$(printf '\n!QEL: Must run QELRUN.EXE to start QEL...')" \
    "message without the marker ($args)"
  expect_eq "$(cat "$QEL_SCRATCH/err")" "" "standard error without the marker ($args)"
done
[[ -e "$QEL_SCRATCH/by-hand.log" ]] && fail "qel without the marker wrote a service log"
[[ -e "$root/c/_dat/applst.env" ]] && fail "qel without the marker wrote the settings file"

# 1. Fresh start: no settings file yet.
run Esc
expect_eq "$(settings_line 1)" "OWNER: " "owner line"
expect_eq "$(settings_line 12)" 133 "saved_zoom (85h)"
expect_eq "$(settings_line 13)" 1 "fresh_start after the quit"
expect_eq "$(head -1 "$QEL_SCRATCH/services.log")" "zoom_get 85" "first service"
expect_eq "$(tail -3 "$QEL_SCRATCH/services.log" | tr '\n' ,)" "service61 6160,graphics_close,zoom_set 85," \
  "the quit's services"
grep -q 'QEL Vr.2.4 - HP200LX Tavolette.' "$QEL_SCRATCH/out" || fail "no title in text mode"
expect_eq "$(stat -c %s "$root/c/_dat/applst.dat")" 1310 "list file size, untouched"

# 2. Back from an application that asked for a pause, which left zoom 03.
printf 'OWNER: Ann\r\nTITLE: \r\nCOMPANY: \r\nICONS: a:\\system\\icons\\\r\nTOPCARD: d:\\_sys\\topcard.pcx\r\n1\r\n0\r\n1\r\n1\r\n0\r\n1\r\n133\r\n0\r\n' \
  >"$root/c/_dat/applst.env"
printf 'zoom=03\n' >"$root/palmtop.ini"
run x Esc
grep -q 'Press any key to return to QEL...' "$QEL_SCRATCH/out" || fail "no pause prompt"
grep -q '^zoom_get' "$QEL_SCRATCH/services.log" && fail "a resumed start took the zoom again"
expect_eq "$(tail -1 "$QEL_SCRATCH/services.log")" "zoom_set 85" "zoom given back"
grep -q '^zoom=85$' "$root/palmtop.ini" || fail "palmtop.ini does not hold zoom 85"
expect_eq "$(settings_line 1)" "OWNER: Ann" "owner kept"
expect_eq "$(settings_line 6)" 1 "selection kept"
expect_eq "$(settings_line 8),$(settings_line 9),$(settings_line 13)" "0,0,1" \
  "skip_top_card, pause_on_return, fresh_start after the quit"

# 3. A machine without the graphics service: the fatal line on a line of
# its own after "Loading...", and 99 so that the loader stops.
printf 'graphics=0\n' >"$root/palmtop.ini"
status=0
"$QEL_BIN/qel" '~qelrun' </dev/null >"$QEL_SCRATCH/both" 2>&1 || status=$?
expect_eq "$status" 99 "exit code without graphics"
expect_eq "$(tail -2 "$QEL_SCRATCH/both" | tr '\n' '|')" \
  "Loading...|Fatal error: Runs only on HP100/200LX...|" "fatal message without graphics"

# Under the loader every fatal stop ends qelrun with 1, a quit with 0, so a
# script can tell them apart: no graphics, too little memory, a key script
# line that is no key.
loader_status() {
  local status=0
  printf '%s\n' "$@" | timeout 60 "$QEL_BIN/qelrun" >/dev/null 2>"$QEL_SCRATCH/err" ||
    status=$?
  echo "$status"
}
expect_eq "$(loader_status Esc)" 1 "loader exit code without graphics"
printf 'memory=100\n' >"$root/palmtop.ini"
expect_eq "$(loader_status Esc)" 1 "loader exit code out of memory"
printf '' >"$root/palmtop.ini"
expect_eq "$(loader_status 'NoSuchKey')" 1 "loader exit code after a bad key line"
expect_eq "$(loader_status Esc)" 0 "loader exit code after a quit"

# 4. palmtop.ini's "memory" is the heap QEL allocates from: too small for the
# list header, then for the second record, takes the fatal stops with 99.
for case in "100|INIT: Failed to initialize QEL." "1000|LoadDAT: Out of memory."; do
  printf 'memory=%s\n' "${case%%|*}" >"$root/palmtop.ini"
  status=0
  "$QEL_BIN/qel" '~qelrun' </dev/null >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status" 99 "exit code with memory=${case%%|*}"
  expect_eq "$(tr -d '\a' <"$QEL_SCRATCH/err" | tr '\n' '|')" "Fatal error: |${case#*|}||" \
    "fatal message with memory=${case%%|*}"
done
expect_eq "$(stat -c %s "$root/c/_dat/applst.dat")" 1310 "list file size after the stops"

if ((failures)); then
  echo "start and quit: $failures checks failed"
  exit 1
fi
echo "start and quit: all checks passed"
