#!/bin/bash
# A DOS program inside QEL's window, on a virtual X display (Xvfb): QEL
# launches PATTERN.COM (tests/dos/pattern.asm), which sets the CGA's 640 x 200
# two-colour mode and paints a known pattern; the pattern shows in QEL's
# window at QEL's scale, every palmtop pixel a crisp square, lit pixels as
# ink as on the palmtop; the title names the program; QEL's window is the
# only one on the desktop; a key typed reaches the program; Print Screen
# still saves QEL's screenshot; when the program ends QEL's screen comes back
# with the keys. Closing the window during the program ends DOSBox and QEL
# (status 0), and killing DOSBox brings QEL back. Run without the loader's
# window, qelcmd leaves DOSBox a window of its own and says so.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/x_display.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
unset QEL_ROOT QEL_DISPLAY QEL_CLOCK QEL_SERVICE_LOG QEL_SCALE QEL_DOS_WINDOW WAYLAND_DISPLAY DISPLAY \
  SDL_VIDEODRIVER
pattern_com="$QEL_BIN/../test-tools/dos/PATTERN.COM"
close_window="$QEL_BIN/../test-tools/x_close_window"
if [[ ! -e "$QEL_BIN/qel-sdl.so" ]]; then
  echo "SKIP: this build has no window (configured with QEL_SDL=OFF)"
  exit 77
fi
if [[ ! -f "$pattern_com" ]]; then
  echo "SKIP: no DOS test program (nasm was missing when the build ran)"
  exit 77
fi
for tool in dosbox Xvfb xdotool xwininfo import convert "$close_window"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/packages.sh installs it)"; exit 1; }
done

root="$QEL_SCRATCH/root"
mkdir -p "$root/c/apps" "$root/c/_dat" "$root/d/dos" "$QEL_SCRATCH/tmp"
export TMPDIR="$QEL_SCRATCH/tmp"
cp "$pattern_com" "$root/c/apps/PATTERN.COM"
command_com "$root"
{
  list_header 1
  app '&Pattern' 'c:\apps\pattern.com' '' '\x00SCFPRE\x00'
} >"$root/c/_dat/applst.dat"
report="$root/c/PATTERN.TXT"

run_pid="" alone_pid=""
cleanup() {
  local started
  for started in $run_pid $alone_pid; do
    for process in $(dosbox_below "$started"); do kill -9 "$process" 2>/dev/null || true; done
    kill "$started" 2>/dev/null || true
  done
  stop_x_display
}
trap cleanup EXIT
start_x_display

scale=2
# Starts qelrun in a window and waits until it shows the main screen.
start_qel() {
  rm -f "$QEL_SCRATCH/status"
  (
    cd "$QEL_SCRATCH"
    status=0
    QEL_ROOT="$root" QEL_DISPLAY=sdl QEL_CLOCK="2026-12-12 09:30" QEL_SCREENSHOT_DIR="$QEL_SCRATCH" timeout 300 \
      "$QEL_BIN/qelrun" --scale "$scale" </dev/null >"$QEL_SCRATCH/out.txt" \
      2>"$QEL_SCRATCH/run-err.txt" || status=$?
    echo "$status" >"$QEL_SCRATCH/status"
  ) >/dev/null 2>&1 &
  run_pid=$!
  await_qel_window "${main_screen[@]}"
}
# Waits until the window is titled `want`.
wait_title() {
  for _ in $(seq 300); do
    [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
# The DOSBox of the run, once it runs.
wait_dosbox() {
  dosbox_pid=""
  for _ in $(seq 300); do
    dosbox_pid=$(dosbox_below "$run_pid" | head -1)
    [[ -n "$dosbox_pid" ]] && return 0
    sleep 0.1
  done
  return 1
}

# QEL's main screen: the title band black to x = 639 down to y = 9, white
# under it.
main_screen=(639 0 1 639 9 1 0 9 1 639 10 0 320 10 0)
# PATTERN.COM's picture: the frame's corners and inside, one-pixel columns
# and rows of the stripes and their ends, the blocks' corners and the
# pixels just outside them. Lit is ink (1).
pattern=(0 0 1 639 0 1 0 199 1 639 199 1 1 1 0 638 198 0 320 100 0
  24 30 1 25 30 0 26 30 1 294 40 1 295 40 0 296 40 0 23 40 0
  400 20 1 400 21 0 400 58 1 400 59 0 400 60 0 400 19 0 344 20 1 343 20 0 615 22 1 616 22 0
  96 80 1 199 119 1 95 80 0 200 80 0 96 79 0 96 120 0
  440 140 1 599 179 1 439 140 0 600 140 0 440 180 0 599 139 0)

# 1. The program in QEL's window, at QEL's scale.
start_qel
xdotool key Return
wait_title 'c:\apps\pattern.com' || fail "the title did not name the program: $(xdotool getwindowname "$window")"
wait_pixels "${pattern[@]}" || fail "the pattern never showed whole in QEL's window"
expect_pixels "the pattern" "${pattern[@]}"
expect_eq "$(xdotool getwindowname "$window")" 'c:\apps\pattern.com' "title while the program runs"
wait_dosbox || fail "no DOSBox under qelrun"
# 2. One window on the desktop: QEL's; DOSBox's is inside it.
expect_eq "$(desktop_windows | tr '\n' ' ')" "$window " "windows on the desktop"
# 3. Print Screen is still QEL's: a screenshot of the program, black on white.
xdotool key Print
for _ in $(seq 150); do
  compgen -G "$QEL_SCRATCH/qel-*.png" >/dev/null && break
  sleep 0.1
done
shot=$(compgen -G "$QEL_SCRATCH/qel-*.png" | head -1) || true
if [[ -z "$shot" ]]; then
  fail "no screenshot from Print Screen during the program"
else
  pixel() { convert "$shot" -format "%[fx:p{$1,$2}.r < 0.5 ? 1 : 0]" info:; }
  expect_eq "$(pixel 96 80)$(pixel 95 80)$(pixel 24 30)$(pixel 25 30)" 1010 "screenshot's pattern pixels"
  rm -f "$shot"
fi
# 4. A key typed in the window reaches the program; it ends, and QEL's
# screen comes back with the keys: Esc quits.
rm -f "$report"
xdotool key k
for _ in $(seq 300); do
  [[ -s "$report" ]] && break
  sleep 0.1
done
expect_eq "$(tr -d '\r\n' <"$report" 2>/dev/null)" "key=256B" "the key the program read"
wait_pixels "${main_screen[@]}" || fail "QEL's screen did not come back after the program"
wait_title 'QEL · F11 menu · F12 zoom' || fail "the title did not come back to QEL"
xdotool key Escape
expect_eq "$(wait_qel 600)" 0 "qelrun after the program and Esc"
expect_eq "$(dosbox_below "$run_pid")" "" "DOSBox left after the program"

# 5. Closing the window while the program runs ends DOSBox and QEL.
start_qel
xdotool key Return
wait_pixels "${pattern[@]}" || fail "the pattern did not show the second time"
wait_dosbox || fail "no DOSBox the second time"
"$close_window" "$window" || fail "cannot ask the window to close"
expect_eq "$(wait_qel 600)" 0 "qelrun after closing the window during the program"
for _ in $(seq 100); do
  [[ -d "/proc/$dosbox_pid" ]] || break
  sleep 0.1
done
[[ -d "/proc/$dosbox_pid" ]] && fail "DOSBox ($dosbox_pid) still runs after the close"
expect_eq "$(tr -d '\r' <"$root/c/_dat/applst.env" | sed -n 13p)" 1 "settings written at the close"

# 6. DOSBox killed: QEL comes back, and takes keys.
start_qel
xdotool key Return
wait_pixels "${pattern[@]}" || fail "the pattern did not show the third time"
wait_dosbox || fail "no DOSBox the third time"
kill -9 "$dosbox_pid"
wait_pixels "${main_screen[@]}" || fail "QEL's screen did not come back after DOSBox was killed"
xdotool key Escape
expect_eq "$(wait_qel 600)" 0 "qelrun after DOSBox was killed and Esc"

# 7. Without the loader's window (qelcmd alone on the desktop, as where QEL's
# window cannot take DOSBox's in), DOSBox opens a window of its own, and the
# terminal says so.
rm -f "$report"
(
  status=0
  cd "$root/c" && QEL_ROOT="$root" QEL_DISPLAY=sdl "$QEL_BIN/qelcmd" /c 'c:\apps\pattern.com' \
    >"$QEL_SCRATCH/alone.txt" 2>&1 || status=$?
  echo "$status" >"$QEL_SCRATCH/alone-status"
) &
alone_pid=$!
# QEL's window is gone: the first window on the desktop is DOSBox's.
alone=""
for _ in $(seq 300); do
  alone=$(desktop_windows | head -1)
  [[ -n "$alone" && "$(xdotool getwindowname "$alone" 2>/dev/null)" == DOSBox* ]] && break
  alone=""
  sleep 0.1
done
if [[ -z "$alone" ]]; then
  fail "DOSBox showed no window of its own: [$(desktop_windows | tr '\n' ' ')]; $(cat "$QEL_SCRATCH/alone.txt")"
else
  # Its window is as DOSBox draws CGA: 640 x 400, lines doubled, lit pixels
  # light. The key goes in once the program has painted.
  shows_alone() {
    window=$alone shoot || return 1
    local lit unlit
    lit=$(od -An -tu1 -j $((160 * 640 + 96)) -N 1 "$QEL_SCRATCH/shot.gray" | tr -d ' ')
    unlit=$(od -An -tu1 -j $((160 * 640 + 95)) -N 1 "$QEL_SCRATCH/shot.gray" | tr -d ' ')
    [[ -n "$lit" && -n "$unlit" ]] && ((lit > 128 && unlit < 128))
  }
  for _ in $(seq 300); do
    shows_alone && break
    sleep 0.1
  done
  shows_alone || fail "the pattern did not show in DOSBox's own window"
  timeout 5 xdotool windowfocus --sync "$alone" 2>/dev/null || true
  xdotool key k
fi
for _ in $(seq 300); do
  [[ -s "$QEL_SCRATCH/alone-status" ]] && break
  sleep 0.1
done
expect_eq "$(cat "$QEL_SCRATCH/alone-status" 2>/dev/null)" 7 "qelcmd alone: the program's errorlevel"
grep -q "c:\\\\apps\\\\pattern.com runs in DOSBox's own window" "$QEL_SCRATCH/alone.txt" ||
  fail "no word about DOSBox's own window: $(cat "$QEL_SCRATCH/alone.txt")"
expect_eq "$(compgen -G "$TMPDIR/qelcmd-*" || true)" "" "private folders left behind"

((failures == 0)) || exit 1
echo "dos window: all passed"
