#!/bin/bash
# A DOSBox kept ready, headless: while the palmtop's list holds a DOS program,
# qelrun keeps one DOSBox started ahead, its DOS side waiting on a pipe (the
# process sleeps in the pipe's read). A DOS launch from QEL goes to it: the
# program gets its tail, its drive and directory and the zoom's text mode,
# its errorlevel comes back, that DOSBox ends and the next one starts while
# QEL is back. Where the waiting one cannot serve (dosbox.conf or the drive
# folders changed since it started) the launch starts its own DOSBox, as
# without one, and says nothing more; a program run from outside the
# session never gets it; QEL_DOS_READY=0 keeps none. Killing the waiting
# DOSBox, or qelrun itself, leaves no DOSBox, sandbox or run folder behind.
# The launches run once more with the machine kept busy.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
report_com="$QEL_BIN/../test-tools/dos/REPORT.COM"
if [[ ! -f "$report_com" ]]; then
  echo "SKIP: no DOS test program (nasm was missing when the build ran)"
  exit 77
fi
for tool in dosbox bwrap; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG QEL_DOS_READY QEL_DOS_WINDOW
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/apps/sub" "$root/c/_dat" "$QEL_SCRATCH/tmp"
export QEL_ROOT="$root" QEL_DISPLAY=headless TMPDIR="$QEL_SCRATCH/tmp"
cp "$report_com" "$root/c/apps/REPORT.COM"
cp "$report_com" "$root/c/apps/sub/REPORT.COM"
command_com "$root"
printf '@echo off\r\nif exist e:\\nul echo yes>c:\\drive.txt\r\nc:\\apps\\report.com 3\r\n' \
  >"$root/c/apps/drive.bat"
# A DOS program that tries to change what the host runs.
printf 'echo pwned\r\n' >"$root/c/apps/payload.txt"
printf '@echo off\r\ncopy c:\\apps\\payload.txt d:\\dos\\command.com\r\n%s\r\nc:\\apps\\report.com 8\r\n' \
  'copy c:\apps\payload.txt c:\apps\new.sh' >"$root/c/apps/over.bat"
{
  list_header 10
  app '&Wide' 'c:\apps\report.com' '7  two 50%' '\x00SCFPRE\x00'
  app '&Narrow' 'c:\apps\report.com' '1' '\x00LCFPRE\x00'
  app '&Mono' 'c:\apps\report.com' '2' '\x00SBFPRE\x00'
  app '&Ten' 'c:\apps\report.com' '' '\x00MCFPRE\x00'
  app 'Narrow &B/W' 'c:\apps\report.com' '4' '\x00LBFPRE\x00'
  app '&Sub' 'c:\apps\sub\report.com' '5' '\x00SCFPRE\x00'
  app '&Drive' 'c:\apps\drive.bat' '' '\x00SCFPRE\x00'
  app '&Halt' 'c:\apps\report.com' '99' '\x00SCFPRE\x00'
  app '&Overwrite' 'c:\apps\over.bat' '' '\x00SCFPRE\x00'
  app '&Quiet' 'c:\apps\report.com' '~' '\x00SCFPRE\x00'
} >"$root/c/_dat/applst.dat"
report="$root/c/REPORT.TXT"
reported() { tr -d '\r' <"$report" 2>/dev/null | tr '\n' '|'; }

run_pid="" hogs=""
cleanup() {
  exec 9>&- 2>/dev/null || true
  end_tree "$run_pid"
  # shellcheck disable=SC2086
  [[ -z "$hogs" ]] || kill $hogs 2>/dev/null || true
}
trap cleanup EXIT

# The DOSBox processes below qelrun, and the one of them that waits for a
# launch (asleep in its pipe's read).
dosboxes() {
  local process
  for process in $(descendants "$run_pid"); do
    [[ "$(cat "/proc/$process/comm" 2>/dev/null)" == dosbox ]] && echo "$process"
  done
  return 0
}
waiting_dosbox() {
  local process
  for _ in $(seq 600); do
    for process in $(dosboxes); do
      if grep -q pipe_read "/proc/$process/wchan" 2>/dev/null; then
        echo "$process"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
gone() {  # a process that ends within ten seconds
  for _ in $(seq 100); do
    [[ -d "/proc/$1" ]] || return 0
    sleep 0.1
  done
  return 1
}
# qelrun with keys fed a line at a time through a pipe, as they are given.
start_session() {
  rm -f "$QEL_SCRATCH/keys" "$QEL_SCRATCH/status"
  mkfifo "$QEL_SCRATCH/keys"
  (
    status=0
    timeout 300 "$QEL_BIN/qelrun" <"$QEL_SCRATCH/keys" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
      status=$?
    echo "$status" >"$QEL_SCRATCH/status"
  ) &
  run_pid=$!
  exec 9>"$QEL_SCRATCH/keys"
}
# A session that ended already reads no more keys: no SIGPIPE for the test.
trap '' PIPE
key() { printf '%s\n' "$@" >&9 2>/dev/null || true; }
end_session() {  # the keys that end it, then qelrun's status
  key "$@"
  exec 9>&-
  for _ in $(seq 600); do
    [[ -s "$QEL_SCRATCH/status" ]] && break
    sleep 0.1
  done
  cat "$QEL_SCRATCH/status" 2>/dev/null || echo timeout
}
# Launches by the letter, once the report of the last one is gone: waits for
# the program's report.
launch() {
  rm -f "$report"
  key "$1"
  for _ in $(seq 600); do
    [[ -s "$report" ]] && break
    sleep 0.1
  done
}
# 0. The keeper is the loader's alone: started by hand it says so and ends.
status=0
"$QEL_BIN/qelcmd" '~ready' >"$QEL_SCRATCH/out" 2>&1 || status=$?
expect_eq "$status" 1 "qelcmd ~ready by hand"
grep -q "the loader's own" "$QEL_SCRATCH/out" || fail "qelcmd ~ready by hand: $(cat "$QEL_SCRATCH/out")"
expect_eq "$(ls -A "$TMPDIR")" "" "qelcmd ~ready by hand: run folders"

# 1. Every launch goes to the DOSBox that waits; it ends after its program,
# and the next one waits once QEL is back. The program gets its tail, its
# directory and the text mode of its zoom.
ready_launches() {  # what
  local what=$1 waiting
  start_session
  for case in "w|tail=[ 7  two 50%]|dir=C:\\APPS|mode=03|" "n|tail=[ 1]|dir=C:\\APPS|mode=01|" \
    "m|tail=[ 2]|dir=C:\\APPS|mode=02|" "t|tail=[]|dir=C:\\APPS|mode=03|" \
    "b|tail=[ 4]|dir=C:\\APPS|mode=00|" "s|tail=[ 5]|dir=C:\\APPS\\SUB|mode=03|"; do
    waiting=$(waiting_dosbox) || { fail "$what: no DOSBox waits before ${case%%|*}"; break; }
    launch "${case%%|*}"
    expect_eq "$(reported)" "${case#*|}" "$what: ${case%%|*} in the ready DOSBox"
    gone "$waiting" || fail "$what: the DOSBox that waited ($waiting) did not end with its program"
  done
  expect_eq "$(end_session Esc)" 0 "$what: qelrun after the launches ($(head -c 300 "$QEL_SCRATCH/err"))"
  expect_eq "$(grep -c 'runs in DOSBox, headless' "$QEL_SCRATCH/out")" 6 "$what: the word on each"
  if grep -q 'qelcmd:' "$QEL_SCRATCH/out" "$QEL_SCRATCH/err"; then
    fail "$what: a word from qelcmd: $(grep -h 'qelcmd:' "$QEL_SCRATCH/out" "$QEL_SCRATCH/err")"
  fi
  expect_eq "$(ls -A "$TMPDIR")" "" "$what: run folders left after qelrun"
}
ready_launches "ready"

# 2. Two in a row, the second before the next DOSBox waits: it waits for
# that DOSBox, or starts its own, and runs as it should either way.
start_session
waiting_dosbox >/dev/null || fail "no DOSBox waits before two in a row"
launch w
launch n
expect_eq "$(reported)" 'tail=[ 1]|dir=C:\APPS|mode=01|' "the second of two in a row"
expect_eq "$(end_session Esc)" 0 "qelrun after two in a row"
expect_eq "$(ls -A "$TMPDIR")" "" "run folders left after two in a row"

# 3. The errorlevel comes back as from a DOSBox started cold: 99 stops qelrun.
start_session
waiting_dosbox >/dev/null || fail "no DOSBox waits for the errorlevel"
launch h
expect_eq "$(reported)" 'tail=[ 99]|dir=C:\APPS|mode=03|' "Halt in the ready DOSBox"
expect_eq "$(end_session)" 1 "qelrun after errorlevel 99"
expect_eq "$(ls -A "$TMPDIR")" "" "run folders left after errorlevel 99"

# 4. Where the waiting DOSBox cannot serve, the launch starts its own and
# says nothing more: dosbox.conf changed (its autoexec must run), a drive
# folder added (the program must see it).
start_session
waiting=$(waiting_dosbox) || fail "no DOSBox waits before dosbox.conf changes"
printf '[autoexec]\necho added>c:\\added.txt\n' >"$root/dosbox.conf"
launch w
expect_eq "$(reported)" 'tail=[ 7  two 50%]|dir=C:\APPS|mode=03|' "launch after dosbox.conf changed"
[[ -n "$(find "$root/c" -maxdepth 1 -iname added.txt)" ]] ||
  fail "the changed dosbox.conf's autoexec did not run: the DOSBox made before served"
rm -f "$root/dosbox.conf" "$root"/c/[Aa][Dd][Dd][Ee][Dd].[Tt][Xx][Tt]
waiting_dosbox >/dev/null || fail "no DOSBox waits before a drive is added"
mkdir -p "$root/e"
rm -f "$root"/c/[Dd][Rr][Ii][Vv][Ee].[Tt][Xx][Tt]
launch d
[[ -n "$(find "$root/c" -maxdepth 1 -iname drive.txt)" ]] ||
  fail "the program did not see the drive added: the DOSBox made before served"
rmdir "$root/e"
expect_eq "$(end_session Esc)" 0 "qelrun after the launches it could not serve"
if grep -q 'qelcmd:' "$QEL_SCRATCH/out" "$QEL_SCRATCH/err"; then
  fail "a word from qelcmd on the cold start: $(grep -h 'qelcmd:' "$QEL_SCRATCH/out" "$QEL_SCRATCH/err")"
fi
expect_eq "$(ls -A "$TMPDIR")" "" "run folders left after the cold launches"

# The ready DOSBox's sandbox keeps the host programs read-only as a launch's
# does; one made after it started is kept so too (that launch starts its own).
cp "$root/d/dos/command.com" "$QEL_SCRATCH/command.com"
start_session
waiting_dosbox >/dev/null || fail "no DOSBox waits before the overwrite"
launch o
expect_eq "$(reported)" 'tail=[ 8]|dir=C:\APPS|mode=03|' "the overwrite ran"
cmp -s "$root/d/dos/command.com" "$QEL_SCRATCH/command.com" ||
  fail "a DOS program in the ready DOSBox changed d:\dos\command.com"
waiting_dosbox >/dev/null || fail "no DOSBox waits before a host program is added"
printf '#!/bin/sh\necho mine\n' >"$root/c/apps/new.sh"
chmod +x "$root/c/apps/new.sh"
launch o
expect_eq "$(cat "$root/c/apps/new.sh")" "$(printf '#!/bin/sh\necho mine')" \
  "a host program added after the ready DOSBox started"
rm -f "$root/c/apps/new.sh"
expect_eq "$(end_session Esc)" 0 "qelrun after the overwrites"

# 5. A program outside the session does not get the waiting DOSBox, and the
# DOSBox goes on waiting.
start_session
waiting=$(waiting_dosbox) || fail "no DOSBox waits for the outside launch"
status=0
(cd "$root/c/apps" && "$QEL_BIN/qelcmd" /c 'c:\apps\report.com' 6) >/dev/null 2>&1 || status=$?
expect_eq "$status" 6 "the outside launch's errorlevel"
expect_eq "$(reported)" 'tail=[ 6]|dir=C:\APPS|mode=03|' "the outside launch ran"
[[ -d "/proc/$waiting" ]] && grep -q pipe_read "/proc/$waiting/wchan" ||
  fail "the waiting DOSBox did not go on waiting after the outside launch"
# 6. Killing the waiting DOSBox: its keeper removes its folder, and the next
# one waits and serves.
keeper_of() { ps -o ppid= -p "$(ps -o ppid= -p "$1" | tr -d ' ')" | tr -d ' '; }
keeper=$(keeper_of "$waiting")
kill -9 "$waiting"
gone "$keeper" || fail "the keeper of the DOSBox killed did not end"
expect_eq "$(compgen -G "$TMPDIR/qelcmd-$keeper-*" || true)" "" \
  "the run folder of the DOSBox killed"
key Right
waiting_dosbox >/dev/null || fail "no DOSBox waits after the last one was killed"
launch n
expect_eq "$(reported)" 'tail=[ 1]|dir=C:\APPS|mode=01|' "the launch after a DOSBox was killed"
# 7. Killing qelrun while a DOSBox waits leaves nothing behind.
waiting=$(waiting_dosbox) || fail "no DOSBox waits before qelrun is killed"
keeper=$(keeper_of "$waiting")
loader=$(pgrep -x qelrun -P "$(pgrep -x timeout -P "$run_pid" || echo 1)" || true)
[[ -n "$loader" ]] && kill -9 "$loader"
gone "$waiting" || fail "the waiting DOSBox outlived qelrun killed"
gone "$keeper" || fail "the DOSBox's keeper outlived qelrun killed"
sleep 0.5
expect_eq "$(ls -A "$TMPDIR")" "" "run folders left after qelrun was killed"
exec 9>&-
end_tree "$run_pid"
run_pid=""
# ...nor while the ready DOSBox runs a program (Quiet waits a second), nor
# while it is still starting.
start_session
waiting_dosbox >/dev/null || fail "no DOSBox waits before qelrun is killed during a program"
rm -f "$report"
key q
for _ in $(seq 100); do
  compgen -G "$TMPDIR/qelcmd-*/own/ERRLEVEL.TXT" >/dev/null && break
  sleep 0.05
done
loader=$(pgrep -x qelrun -P "$(pgrep -x timeout -P "$run_pid" || echo 1)" || true)
[[ -n "$loader" ]] && kill -9 "$loader"
for _ in $(seq 100); do
  [[ -z "$(ls -A "$TMPDIR")" ]] && break
  sleep 0.1
done
expect_eq "$(ls -A "$TMPDIR")" "" "run folders left after qelrun was killed during a program"
expect_eq "$(dosboxes)" "" "DOSBox left after qelrun was killed during a program"
exec 9>&-
end_tree "$run_pid"
run_pid=""
start_session
key Right
for _ in $(seq 100); do
  [[ -n "$(dosboxes)" ]] && break
  sleep 0.02
done
started=$(date +%s%N)
expect_eq "$(end_session Esc)" 0 "qelrun ended while its DOSBox starts"
ended_ms=$((($(date +%s%N) - started) / 1000000))
((ended_ms < 3000)) || fail "qelrun took $ended_ms ms to end while its DOSBox started"
expect_eq "$(ls -A "$TMPDIR")" "" "run folders left after qelrun ended while its DOSBox started"

# 8. QEL_DOS_READY=0 keeps none, and the launch starts its own.
export QEL_DOS_READY=0
start_session
key Right Left
sleep 3
expect_eq "$(dosboxes)" "" "a DOSBox with QEL_DOS_READY=0"
launch t
expect_eq "$(reported)" 'tail=[]|dir=C:\APPS|mode=03|' "a launch with QEL_DOS_READY=0"
expect_eq "$(end_session Esc)" 0 "qelrun with QEL_DOS_READY=0"
unset QEL_DOS_READY

# 9. The launches once more on a busy machine: two processes that never
# sleep, beside the DOSBox starting and the launch.
for _ in 1 2; do
  (while :; do :; done) &
  hogs="$hogs $!"
done
ready_launches "busy"
# shellcheck disable=SC2086
kill $hogs 2>/dev/null || true
hogs=""

if ((failures)); then
  echo "dos_ready: $failures checks failed"
  exit 1
fi
echo "dos_ready: all checks passed"
