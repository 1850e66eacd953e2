#!/bin/bash
# DOS programs through the host's command interpreter: qelcmd hands a .COM,
# .EXE or .BAT to DOSBox (headless, SDL's dummy drivers) with the palmtop's
# drives, the current directory, the command tail byte for byte and the text
# mode of the palmtop's zoom, and ends with the program's errorlevel. The
# test program REPORT.COM (tests/dos/report.asm) writes what it got to
# C:\REPORT.TXT and ends with the first number of its tail. Launched from QEL
# by key script, its errorlevel reaches qelrun, which starts QEL again, or
# stops at 99.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
report_com="$QEL_BIN/../test-tools/dos/REPORT.COM"
if [[ ! -f "$report_com" ]]; then
  echo "SKIP: no DOS test program (nasm was missing when the build ran)"
  exit 77
fi
if ! command -v dosbox >/dev/null; then
  echo "SKIP: dosbox is not installed"
  exit 77
fi
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/apps/sub" "$root/c/_dat" "$root/d/dos" "$QEL_SCRATCH/outside" "$QEL_SCRATCH/tmp"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless TMPDIR="$QEL_SCRATCH/tmp"
cp "$report_com" "$root/c/apps/REPORT.COM"
report="$root/c/REPORT.TXT"
reported() { tr -d '\r' <"$report" | tr '\n' '|'; }
qelcmd() {  # qelcmd in a DOS directory, the DOS path, the arguments
  local directory="$1"
  shift
  rm -f "$report"
  status=0
  (cd "$root/$directory" && "$QEL_BIN/qelcmd" /c "$@") >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
    status=$?
}

# Where DOSBox cannot start at all (no usable SDL), there is nothing to test.
qelcmd c 'c:\apps\report.com'
if grep -q 'DOSBox could not run it' "$QEL_SCRATCH/err"; then
  echo "SKIP: DOSBox cannot start here: $(cat "$QEL_SCRATCH/err")"
  exit 77
fi

# 1. The tail exactly as DOS gives it (leading and double blanks, "%"), the
# current directory QEL left, the errorlevel as the exit status.
qelcmd c/apps 'C:\APPS\REPORT.COM' ' 42  two 50% x'
expect_eq "$status" 42 "errorlevel as exit status ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(reported)" 'tail=[  42  two 50% x]|dir=C:\APPS|mode=03|' "what the program got"
qelcmd c/apps/sub '..\report.com'
expect_eq "$status" 0 "no number, errorlevel 0"
expect_eq "$(reported)" 'tail=[]|dir=C:\APPS\SUB|mode=03|' "relative path, empty tail"

# 2. A DOS batch: its commands run in DOSBox and its last errorlevel comes back.
printf '@echo off\r\nc:\\apps\\report.com %%1 %%2\r\n' >"$root/c/apps/go.bat"
qelcmd c 'c:\apps\go.bat' '5 x'
expect_eq "$status" 5 "batch errorlevel"
expect_eq "$(reported)" 'tail=[ 5 x]|dir=C:\|mode=03|' "batch ran the program"

# 3. The palmtop's zoom and black-and-white text mode give the BIOS text mode.
for case in '03 03 03' '03 02 02' '81 03 03' '85 03 01' '85 02 00'; do
  read -r zoom text_mode mode <<<"$case"
  printf 'zoom=%s\ntext_mode=%s\n' "$zoom" "$text_mode" >"$root/palmtop.ini"
  qelcmd c 'c:\apps\report.com'
  expect_eq "$(reported)" "tail=[]|dir=C:\\|mode=$mode|" "zoom $zoom, text mode $text_mode"
done
rm "$root/palmtop.ini"

# 4. The user's additions: settings and autoexec lines from dosbox.conf.
printf '[cpu]\ncycles=max\n[autoexec]\necho added>c:\\added.txt\n' >"$root/dosbox.conf"
qelcmd c 'c:\apps\report.com' 3
expect_eq "$status" 3 "with additions"
[[ -n "$(find "$root/c" -maxdepth 1 -iname added.txt)" ]] || fail "the additions' autoexec did not run"
rm "$root/dosbox.conf"

# 5. Nothing outside the root: a DOS program cannot mount more of the host...
echo secret >"$QEL_SCRATCH/outside/secret.txt"
printf '@echo off\r\nmount e %s\r\ncopy e:\\secret.txt c:\\stolen.txt\r\nc:\\apps\\report.com 1\r\n' \
  "$QEL_SCRATCH/outside" >"$root/c/apps/steal.bat"
qelcmd c 'c:\apps\steal.bat'
expect_eq "$status" 1 "the batch went on after the refused mount"
[[ -z "$(find "$root/c" -iname stolen.txt)" ]] || fail "a DOS program mounted a host folder"
# ...while links that stay inside, or lead nowhere, do not stop the run.
ln -s ../../_dat "$root/c/apps/sub/dat"
ln -s loop2 "$root/c/apps/sub/loop1"
ln -s loop1 "$root/c/apps/sub/loop2"
qelcmd c 'c:\apps\report.com' 2
expect_eq "$status" 2 "links inside the root, and a loop ($(cat "$QEL_SCRATCH/err"))"
# The links that stop the run, names DOSBox cannot show and a missing DOSBox
# are refused before DOSBox starts: dos_refusals.sh, which needs no DOSBox.

# 7. While DOSBox has the program, the interpreter's own terminal (the
# palmtop window's text screen) says where the program runs, and what is
# typed there is neither echoed nor left for the next program. REPORT.COM
# waits a second with "~" in its tail; the keys go in once DOSBox has started.
if command -v tmux >/dev/null; then
  tmux_() { tmux -L "qel-dos-$$" "$@"; }  # a server of the test's own
  # However the script ends, the server goes, and whatever runs under it.
  tmux_pid=""
  trap 'end_tree "$tmux_pid"; tmux_ kill-server 2>/dev/null || true' EXIT
  tmux_ new-session -d -s dos -x 80 -y 25 \
    "cd '$root/c' && env QEL_ROOT='$root' QEL_DISPLAY=headless TMPDIR='$TMPDIR' \
       '$QEL_BIN/qelcmd' /c 'c:\\apps\\report.com' '~ 6';
     echo \"status=\$?\"; read -r -t 2 typed; echo \"typed=[\$typed]\" >'$QEL_SCRATCH/typed'; sleep 30"
  tmux_pid=$(tmux_ display-message -p '#{pid}')
  for _ in $(seq 100); do
    compgen -G "$TMPDIR/qelcmd-*/dosbox.log" >/dev/null && break
    sleep 0.1
  done
  tmux_ send-keys -t dos abc Enter
  for _ in $(seq 100); do
    [[ -s "$QEL_SCRATCH/typed" ]] && break
    sleep 0.1
  done
  screen=$(tmux_ capture-pane -p -t dos)
  tmux_ kill-server
  tmux_pid=""
  expect_eq "$(cat "$QEL_SCRATCH/typed" 2>/dev/null)" "typed=[]" "keys typed while DOSBox ran"
  [[ "$screen" == *'c:\apps\report.com runs in DOSBox, headless: it has no window and no keys.'* ]] ||
    fail "no word on the text screen about DOSBox: [$screen]"
  [[ "$screen" == *"status=6"* ]] || fail "under a terminal: [$screen]"
  if [[ "$screen" == *abc* ]]; then fail "the keys typed while DOSBox ran were echoed: [$screen]"; fi
else
  fail "tmux is not installed"
fi

# 8. From QEL by key script: Report (zoom 40 x 16, pause) runs in DOSBox, its
# errorlevel 7 lets qelrun start QEL again, which pauses and comes back on
# it; Mono runs in black and white; Stop (a batch ending with errorlevel 99,
# in colour again) makes qelrun stop.
command_com "$root"
printf '@echo off\r\nc:\\apps\\report.com %%1\r\n' >"$root/c/apps/stop.bat"
{
  list_header 3
  app '&Report' 'c:\apps\report.com' '7  two 50%' '\x00LCFPWE\x00'
  app '&Stop' 'c:\apps\stop.bat' '99' '\x00SCFPRE\x00'
  app '&Mono' 'c:\apps\report.com' '4' '\x00SBFPRE\x00'
} >"$root/c/_dat/applst.dat"
status=0
printf '%s\n' Enter x Esc | timeout 120 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
  status=$?
expect_eq "$status" 0 "qelrun after Report ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(reported)" 'tail=[ 7  two 50%]|dir=C:\APPS|mode=01|' "Report launched from QEL"
grep -q '^c:\\apps\\report.com runs in DOSBox, headless' "$QEL_SCRATCH/out" ||
  fail "no word about DOSBox in QEL's output"
expect_eq "$(grep -c 'Press any key to return to QEL...' "$QEL_SCRATCH/out")" 1 "QEL came back"
expect_eq "$(tr -d '\r' <"$root/c/_dat/applst.env" | sed -n 6p)" 0 "back on Report"
# Mono (by its letter) asks for the black-and-white text mode; Stop, after
# it, for colour again.
printf '%s\n' m Esc | timeout 120 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" 2>&1 || true
expect_eq "$(reported)" 'tail=[ 4]|dir=C:\APPS|mode=02|' "Mono launched from QEL"
status=0
printf '%s\n' Home Right Enter Esc | timeout 120 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
  status=$?
expect_eq "$status" 1 "qelrun stopped by errorlevel 99 without a quit"
expect_eq "$(reported)" 'tail=[ 99]|dir=C:\APPS|mode=03|' "Stop launched from QEL"
expect_eq "$(grep -c 'Loading' "$QEL_SCRATCH/out")" 1 "QEL starts (not again after errorlevel 99)"
expect_eq "$(tr -d '\r' <"$root/c/_dat/applst.env" | sed -n 6p)" 1 "Stop's launch recorded"
expect_eq "$(ls -A "$QEL_SCRATCH/tmp")" "" "private folders left behind by the launches"

if ((failures)); then
  echo "dos_programs: $failures checks failed"
  exit 1
fi
echo "dos_programs: all checks passed"
