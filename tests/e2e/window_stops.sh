#!/bin/bash
# What stops a launch or the session is said where the user looks, on a
# virtual X display (Xvfb): a fatal message stands on the text screen inside
# QEL's window (read back from its pixels) until a key or the window's close,
# and goes to standard error, headless too; a program that could not run
# (refused by the command interpreter, missing, not executable) leaves its
# reason on the text screen with "Press any key to return to QEL..." after
# it, whatever the application's pause option says; a screenshot that cannot
# be written says so in the title; a screenshot folder that cannot be used
# stops the start as any unusable setting does; a scale larger than the
# desktop warns in one line and takes the largest that fits. And the window
# is drawn without OpenGL: no OpenGL library is mapped into qelrun.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/x_display.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
unset QEL_ROOT QEL_DISPLAY QEL_CLOCK QEL_SERVICE_LOG QEL_SCALE QEL_DOS_WINDOW QEL_SCREENSHOT_DIR \
  WAYLAND_DISPLAY DISPLAY SDL_VIDEODRIVER
if [[ ! -e "$QEL_BIN/qel-sdl.so" ]]; then
  echo "SKIP: this build has no window (configured with QEL_SDL=OFF)"
  exit 77
fi
read_text="$QEL_BIN/../test-tools/read_text_screen"
close_window="$QEL_BIN/../test-tools/x_close_window"
for tool in Xvfb xdotool xwininfo import "$read_text" "$close_window"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/packages.sh installs it)"; exit 1; }
done

# A palmtop of three applications, none with the pause option: a program
# that does not exist, a DOS program that the command interpreter refuses
# (a link out of the drives stands on drive C:), and a script that may not
# be run (no execute bit).
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/apps" "$root/c/_dat" "$QEL_SCRATCH/tmp"
export TMPDIR="$QEL_SCRATCH/tmp"
command_com "$root"
printf '\xc3' >"$root/c/apps/refused.com"
ln -s /etc "$root/c/outside"
printf '#!/bin/sh\necho never\n' >"$root/c/apps/locked.bat"
chmod -x "$root/c/apps/locked.bat"
{
  list_header 3
  app '&Nowhere' 'c:\apps\nowhere.bat' '' '\x00SCFPRE\x00'
  app '&Refused' 'c:\apps\refused.com' '' '\x00SCFPRE\x00'
  app '&Locked' 'c:\apps\locked.bat' '' '\x00SCFPRE\x00'
} >"$root/c/_dat/applst.dat"
export QEL_ROOT="$root" QEL_CLOCK="2026-12-12 09:30"
if command -v dosbox >/dev/null; then
  refusal="C:\\outside is a link that leads outside the palmtop's drives; no DOS program runs while it is there"
else
  refusal="dosbox is not installed"
fi
prompt="Press any key to return to QEL..."

# 1. Headless: each program that could not run says why on the text screen,
# and the start after it waits for a key (here x) before the grid.
for i in 0 1 2; do
  keys=(Home)
  for ((step = 0; step < i; step++)); do keys+=(Right); done
  run_ends "program $i that could not run" 0 "" "${keys[@]}" Enter x Esc
  case $i in
    0 | 2) reason="Bad command or file name" ;;
    1) reason=$refusal ;;
  esac
  tr -d '\r' <"$QEL_SCRATCH/out" | tr '\n' ' ' | tr -s ' ' | grep -qF "$reason $prompt" ||
    fail "program $i: no \"$reason\" with the pause after it: $(tr -d '\r' <"$QEL_SCRATCH/out")"
done
# A program that ran, however it ended, asks for no pause it was not given:
# the demo palmtop's "Fails" exits 3 on its own.
printf '#!/bin/sh\nexit 3\n' >"$root/c/apps/nowhere.bat"
chmod +x "$root/c/apps/nowhere.bat"
run_ends "a program that ran and failed" 0 "" Home Enter Esc
grep -qF "$prompt" "$QEL_SCRATCH/out" && fail "a program that ran was followed by the pause"
rm "$root/c/apps/nowhere.bat"

# 2. Headless, a fatal stop: its message on standard error, status 1.
mv "$root/d/dos/command.com" "$QEL_SCRATCH/command.com"
run_ends "a fatal stop, headless" 1 "" Home Enter
grep -qF "Could not load COMMAND.COM, QEL quits." "$QEL_SCRATCH/err" ||
  fail "the fatal message is not on standard error: [$(cat "$QEL_SCRATCH/err")]"
mv "$QEL_SCRATCH/command.com" "$root/d/dos/command.com"

# 3. A screenshot folder that cannot be used stops the start, naming it.
for folder in "$QEL_SCRATCH/no-such-folder" "$root/c/apps/refused.com"; do
  status=0
  QEL_SCREENSHOT_DIR="$folder" timeout 30 "$QEL_BIN/qelrun" --headless </dev/null \
    >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status" 99 "qelrun with QEL_SCREENSHOT_DIR=$folder"
  grep -qF "QEL_SCREENSHOT_DIR=$folder" "$QEL_SCRATCH/err" || fail "no message naming $folder"
  expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "lines of the message for $folder"
done

run_pid=""
cleanup() {
  end_tree "$run_pid"
  stop_x_display
}
trap cleanup EXIT
start_x_display

scale=2
main_screen=(639 0 1 639 9 1 0 9 1 639 10 0 320 10 0)
# Starts qelrun in a window with the given options and waits for QEL's grid.
start_qel() {
  end_tree "$run_pid"
  rm -f "$QEL_SCRATCH/status"
  (
    status=0
    QEL_DISPLAY=sdl timeout 300 "$QEL_BIN/qelrun" "$@" </dev/null >"$QEL_SCRATCH/out.txt" \
      2>"$QEL_SCRATCH/run-err.txt" || status=$?
    echo "$status" >"$QEL_SCRATCH/status"
  ) >/dev/null 2>&1 &
  run_pid=$!
  await_qel_window "${main_screen[@]}"
}
# The 80 x 25 text screen as the window shows it, read back cell by cell,
# its rows run together (a long line wraps) and blanks squeezed.
screen_text() {
  shoot && "$read_text" "$QEL_SCRATCH/shot.gray" "$scale" | awk '{ printf "%-80s", $0 }' | tr -s ' '
}
# Reads the window until its text screen holds `want`; false after about
# thirty seconds.
wait_text() {
  for _ in $(seq 150); do
    screen_text | grep -qF "$1" && return 0
    sleep 0.2
  done
  return 1
}
wait_title() {
  for _ in $(seq 150); do
    [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == $1 ]] && return 0
    sleep 0.2
  done
  return 1
}

# 4. In the window: the refused DOS program's reason, then the pause, on the
# text screen; the grid waits for the key.
start_qel --scale "$scale"
xdotool key Home Right Return
wait_text "$refusal" || fail "the refusal never showed on the text screen: [$(screen_text)]"
wait_text "$prompt" || fail "no pause after the refusal: [$(screen_text)]"
screen_text | grep -qF "qelcmd: c:\\apps\\refused.com: $refusal" ||
  fail "the reason does not name the program: [$(screen_text)]"
sleep 1
screen_text | grep -qF "$prompt" || fail "the pause did not wait for a key: [$(screen_text)]"
xdotool key x
wait_pixels "${main_screen[@]}" || fail "the grid did not come back after the key"

# 5. A screenshot that cannot be written says so in the title.
xdotool key Escape
expect_eq "$(wait_qel)" 0 "qelrun after Esc"
mkdir -p "$QEL_SCRATCH/shots"
QEL_SCREENSHOT_DIR="$QEL_SCRATCH/shots" start_qel --scale "$scale"
rmdir "$QEL_SCRATCH/shots"
xdotool key ctrl+F12
wait_title "QEL · screenshot not saved: cannot write $QEL_SCRATCH/shots/qel-*.png" ||
  fail "the title after a failed screenshot: $(xdotool getwindowname "$window")"
grep -qF "cannot write the screenshot $QEL_SCRATCH/shots/" "$QEL_SCRATCH/run-err.txt" ||
  fail "no word of the failed screenshot on standard error"
xdotool key Escape
expect_eq "$(wait_qel)" 0 "qelrun after Esc"

# 6. A fatal stop in the window: its message stands on the text screen, the
# title says how to end, and the window stays until a key, then until its
# close; standard error has the message too; qelrun ends with 1.
mv "$root/d/dos/command.com" "$QEL_SCRATCH/command.com"
for ending in key close; do
  start_qel --scale "$scale"
  xdotool key Home Return
  wait_text "Could not load COMMAND.COM, QEL quits." ||
    fail "($ending) the fatal message never showed in the window: [$(screen_text)]"
  wait_title "QEL stopped*" || fail "($ending) the title while stopped: $(xdotool getwindowname "$window")"
  sleep 1
  [[ -s "$QEL_SCRATCH/status" ]] && fail "($ending) the window went away without a key"
  grep -qF "Could not load COMMAND.COM, QEL quits." "$QEL_SCRATCH/run-err.txt" ||
    fail "($ending) the fatal message is not on standard error"
  if [[ $ending == key ]]; then
    xdotool key space
  else
    "$close_window" "$window" || fail "cannot ask the window to close"
  fi
  expect_eq "$(wait_qel)" 1 "($ending) qelrun after the fatal stop"
  timeout 5 xdotool search --onlyvisible --name '^QEL ' >/dev/null && fail "($ending) the window stayed"
done
mv "$QEL_SCRATCH/command.com" "$root/d/dos/command.com"

# 7. A scale larger than the desktop (1600 x 900): one line, and the largest
# scale that fits.
start_qel --scale 3
eval "$(xdotool getwindowgeometry --shell "$window")"
expect_eq "${WIDTH}x${HEIGHT}" "1280x400" "the window of --scale 3 on 1600 x 900"
expect_eq "$(cat "$QEL_SCRATCH/run-err.txt")" \
  "qelrun: scale 3 makes a 1920 × 600 window, larger than the desktop (1600 × 900): scale 2 instead" \
  "the warning for --scale 3"
loader=""
for process in $(descendants "$run_pid"); do
  if [[ "$(cat "/proc/$process/comm" 2>/dev/null)" == qelrun ]]; then loader=$process; fi
done
if [[ -z "$loader" ]]; then
  fail "no qelrun process below the test's"
else
  gl=$(grep -oE '[^/ ]*(libGL|libEGL|libLLVM|_dri\.so)[^ ]*' "/proc/$loader/maps" | sort -u | tr '\n' ' ') || true
  expect_eq "$gl" "" "OpenGL libraries mapped into qelrun"
fi
xdotool key Escape
expect_eq "$(wait_qel)" 0 "qelrun after Esc"

((failures == 0)) || exit 1
echo "window stops: all passed"
