#!/bin/bash
# The window front end on a virtual X display (Xvfb): qelrun shows QEL in a
# window at the scale asked for, every palmtop pixel a crisp square; real key
# presses reach QEL; Ctrl+F12 saves a screenshot; Esc quits, and so does
# closing the window, with the settings written as at a quit. Also: qel never
# links SDL, a headless run never loads it, and no X server is a clear stop.
# The window stays from start to quit: applications and the pause prompt
# show on its text screen.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/x_display.bash"
: "${QEL_BIN:?}" "${QEL_SOURCE:?}" "${QEL_SCRATCH:?}"
unset QEL_ROOT QEL_DISPLAY QEL_CLOCK QEL_SERVICE_LOG QEL_SCALE WAYLAND_DISPLAY DISPLAY
if [[ ! -e "$QEL_BIN/qel-sdl.so" ]]; then
  echo "SKIP: this build has no window (configured with QEL_SDL=OFF)"
  exit 77
fi
close_window="$QEL_BIN/../test-tools/x_close_window"
for tool in Xvfb xdotool import "$close_window"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/packages.sh installs it)"; exit 1; }
done

root="$QEL_SCRATCH/root"
cp -a "$QEL_BIN/../demo/palmtop" "$root"
# A home whose desktop keeps pictures in a folder of another name.
mkdir -p "$QEL_SCRATCH/home/.config" "$QEL_SCRATCH/home/Bilder"
printf 'XDG_PICTURES_DIR="$HOME/Bilder"\n' >"$QEL_SCRATCH/home/.config/user-dirs.dirs"
unset QEL_SCREENSHOT_DIR XDG_PICTURES_DIR XDG_CONFIG_HOME
settings_line() { tr -d '\r' <"$root/c/_dat/applst.env" | sed -n "${1}p"; }

# 1. qel does not link SDL, and a headless run does not load the window module.
ldd "$QEL_BIN/qel" | grep -qi sdl && fail "qel links SDL: $(ldd "$QEL_BIN/qel" | grep -i sdl)"
LD_DEBUG=files QEL_ROOT="$root" QEL_DISPLAY=headless "$QEL_BIN/qel" '~qelrun' <<<"Esc" \
  >/dev/null 2>"$QEL_SCRATCH/loads.txt" || true
grep -q -e 'file=libSDL2' -e 'qel-sdl' "$QEL_SCRATCH/loads.txt" && fail "a headless run loaded SDL"

# 2. A window wanted where no X server answers: 99 and one line that says so.
status=0
DISPLAY=:99999 QEL_ROOT="$root" QEL_DISPLAY=sdl timeout 30 "$QEL_BIN/qel" '~qelrun' \
  </dev/null >/dev/null 2>"$QEL_SCRATCH/err.txt" || status=$?
expect_eq "$status" 99 "exit code without an X server"
grep -q 'QEL_DISPLAY=sdl' "$QEL_SCRATCH/err.txt" || fail "no-window message: $(cat "$QEL_SCRATCH/err.txt")"
expect_eq "$(wc -l <"$QEL_SCRATCH/err.txt")" 1 "no-window message lines"
# A scale the window cannot take is refused before anything starts.
status=0
"$QEL_BIN/qelrun" --root "$root" --scale 9 </dev/null 2>"$QEL_SCRATCH/err.txt" || status=$?
expect_eq "$status" 2 "qelrun --scale 9"
grep -q -- '--scale N' "$QEL_SCRATCH/err.txt" || fail "no usage for --scale 9"

# Without the demo's settings QEL starts on the grid rather than the owner card.
rm -f "$root/c/_dat/applst.env"

run_pid=""
# On any way out: qelrun with whatever it still runs (qel and an application
# sit in sessions of their own on its terminal), then the display.
cleanup() {
  end_tree "$run_pid"
  stop_x_display
}
trap cleanup EXIT
start_x_display

scale=2
width=$((640 * scale))
# Starts qelrun in a window on the demo palmtop and waits for the window.
start_qel() {
  end_tree "$run_pid"  # a run that did not end when it should have
  rm -f "$QEL_SCRATCH/status"
  (
    cd "$QEL_SCRATCH"
    status=0
    HOME="$QEL_SCRATCH/home" QEL_ROOT="$root" QEL_DISPLAY=sdl QEL_CLOCK="2026-12-12 09:30" \
      QEL_SERVICE_LOG="$QEL_SCRATCH/services.log" timeout 120 "$QEL_BIN/qelrun" --scale "$scale" \
      </dev/null >"$QEL_SCRATCH/out.txt" 2>"$QEL_SCRATCH/run-err.txt" || status=$?
    echo "$status" >"$QEL_SCRATCH/status"
  ) >/dev/null 2>&1 &
  run_pid=$!
  find_window || { echo "FAIL: no QEL window ($(cat "$QEL_SCRATCH/run-err.txt"))"; exit 1; }
}
# Sets `window` to QEL's visible window once it can take the focus; false
# after about thirty seconds without one.
find_window() {
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^QEL ' 2>/dev/null | tail -1) || true
    [[ -n "$window" ]] && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null && return 0
    sleep 0.2
  done
  window=""
  return 1
}

# Shoots until palmtop pixel (x, y) shows `want` (QEL draws, then waits for
# a key); gives up after about thirty seconds on a busy machine.
wait_pixel() {
  for _ in $(seq 300); do
    shoot && [[ "$(palmtop_pixel "$1" "$2")" == "$3" ]] && return 0
    sleep 0.1
  done
  return 1
}
# The main screen's title band: black to x = 639 down to y = 9, white under it.
main_screen=(639 0 1 639 9 1 0 9 1 639 10 0 320 10 0)

# 3. The main screen in a window at scale 2.
start_qel
eval "$(xdotool getwindowgeometry --shell "$window")"
expect_eq "${WIDTH}x${HEIGHT}" "1280x400" "window size at scale 2"
expect_eq "$(xdotool getwindowname "$window")" "QEL · F11 menu · F12 zoom" "window title"
f1_label=(31 190 1 88 199 1 30 195 0 89 195 0)
first_frame=(10 40 1 11 40 1 87 40 1 86 40 1 12 40 0 88 40 0)
wait_pixels "${main_screen[@]}" "${f1_label[@]}" "${first_frame[@]}" ||
  fail "the main screen never showed whole"
expect_pixels "title band and the gap under it" "${main_screen[@]}"
expect_pixels "F1 label box" "${f1_label[@]}"
expect_pixels "selection frame on the first cell" "${first_frame[@]}"

# 4. Real key presses: Right moves the frame to the second cell.
xdotool key Right
second_frame=(10 40 0 11 40 0 88 40 1 89 40 1 165 40 1)
wait_pixels "${second_frame[@]}" || fail "the frame did not move after Right"
expect_pixels "selection frame on the second cell" "${second_frame[@]}"

# 4b. The mouse: a click on a cell moves the frame there; a click on the
# title bar opens the menu and the right button (Esc) closes it; the wheel
# pages down; a click on the PageUp label pages back; menu entries and a
# dialog's controls answer clicks.
# Clicks palmtop pixel (x, y) with `button` (1 left, 3 right, 5 wheel down)
# `times` times in a quick run.
click_at() {
  xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)) \
    click --repeat "${4:-1}" --delay 60 "${3:-1}"
}
# The mean brightness (0 black .. 1 white) of a box of palmtop pixels.
box_mean() {
  convert -size "${width}x$((200 * scale))" -depth 8 "gray:$QEL_SCRATCH/shot.gray" \
    -crop "$(($3 * scale))x$(($4 * scale))+$(($1 * scale))+$(($2 * scale))" +repage \
    -format '%[fx:mean]' info:
}
# Shoots until the box's mean brightness is 1 (all white) or below (`ink`).
wait_box() {
  local mean
  for _ in $(seq 300); do
    shoot
    mean=$(box_mean "$1" "$2" "$3" "$4")
    if [[ "$5" == white ]]; then [[ "$mean" == 1 ]] && return 0; else [[ "$mean" != 1 ]] && return 0; fi
    sleep 0.1
  done
  return 1
}
third_frame=(88 40 0 89 40 0 166 40 1 167 40 1 242 40 1 243 40 1 244 40 0)
click_at 200 60
wait_pixels "${third_frame[@]}" || fail "a click on the third cell did not move the frame there"
click_at 300 4
wait_pixel 639 15 1 || fail "a click on the title bar did not open the menu"
click_at 300 150 3
wait_pixels 639 15 0 "${third_frame[@]}" || fail "the right button did not close the menu"
# The second page of the demo holds one row: the second row lies blank.
click_at 300 100 5
wait_box 0 75 640 50 white || fail "the wheel did not page down"
pageup_label=(545 195)
click_at "${pageup_label[@]}"
wait_box 0 75 640 50 ink || fail "a click on the PageUp label did not page up"
# The menu by clicks: the title bar, About on the bar, About in its pull-down;
# the About box waits for any key, and a click anywhere closes it.
click_at 300 4
wait_pixel 639 15 1 || fail "a click on the title bar did not open the menu the second time"
click_at 340 15
wait_pixel 380 32 1 || fail "a click on About in the menu bar did not open its pull-down"
click_at 350 45
wait_pixel 300 56 1 || fail "a click on the About entry did not open the About box"
click_at 600 150
wait_pixels 300 56 0 "${third_frame[@]}" || fail "a click did not close the About box"
# A dialog by clicks: Hello (the first cell) edited through the Edit label,
# its Invert box ticked and its 64 x 18 button chosen, accepted on the O.K.
# label, Change Icon? answered by a click on No; then the third cell again.
click_at 40 40
wait_pixels "${first_frame[@]}" || fail "a click on the first cell did not select it"
click_at 178 195
wait_pixel 100 15 1 || fail "a click on the Edit label did not open the editor"
click_at 167 142
click_at 50 143
click_at 600 195
wait_pixel 320 74 1 || fail "the O.K. label did not end the editor with its Change Icon? question"
click_at 283 111
wait_pixels "${main_screen[@]}" "${first_frame[@]}" || fail "a click on No did not answer Change Icon?"
click_at 200 60
wait_pixels "${third_frame[@]}" || fail "the frame did not come back to the third cell"

# 5. Ctrl+F12 saves a screenshot where pictures go on the desktop (the
# pictures folder that user-dirs.dirs names, set up before the start), not
# in the current folder, and says where on standard output and, for a few
# seconds, on the title bar.
shots="$QEL_SCRATCH/home/Bilder"
xdotool key ctrl+F12
for _ in $(seq 150); do
  compgen -G "$shots/qel-*.png" >/dev/null && break
  sleep 0.1
done
shot=$(compgen -G "$shots/qel-*.png" | head -1) || true
if [[ -z "$shot" ]]; then
  fail "no screenshot file in $shots ($(cat "$QEL_SCRATCH/run-err.txt"))"
else
  expect_eq "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" 89504e470d0a1a0a "screenshot is a PNG"
  grep -q "screenshot saved to $shot" "$QEL_SCRATCH/out.txt" || fail "no word about the screenshot"
  title=""
  for _ in $(seq 50); do
    title=$(xdotool getwindowname "$window")
    [[ "$title" == "QEL · screenshot saved to $shot" ]] && break
    sleep 0.1
  done
  expect_eq "$title" "QEL · screenshot saved to $shot" "the title after a screenshot"
fi
compgen -G "$QEL_SCRATCH/qel-*.png" >/dev/null && fail "a screenshot in the current folder"

# 6. Esc quits: qelrun ends with 0 and the settings are ready for a fresh start.
xdotool key Escape
expect_eq "$(wait_qel)" 0 "qelrun status after Esc"
expect_eq "$(settings_line 13)" 1 "fresh_start after Esc"
expect_eq "$(settings_line 6)" 2 "selection after Esc (the third cell, clicked)"
"$QEL_BIN/qellist" show "$root/c/_dat/applst.dat" | grep -qE '&Hello +c:\\apps\\hello\.bat +64x18 +invert pause ' ||
  fail "Hello was not saved as edited by clicks: $("$QEL_BIN/qellist" show "$root/c/_dat/applst.dat" | grep Hello)"

# 7. Closing the window quits the same way, from wherever QEL was: here
# from the menu that F11 (the menu key) opened.
sed -i 's/^zoom=.*/zoom=81/' "$root/palmtop.ini"
rm -f "$QEL_SCRATCH/services.log"
start_qel
wait_pixels "${main_screen[@]}" || fail "the title band never showed the second time"
xdotool key F11
wait_pixel 639 15 1 || fail "the menu bar did not open on F11"
"$close_window" "$window" || fail "cannot ask the window to close"
expect_eq "$(wait_qel)" 0 "qelrun status after closing the window"
expect_eq "$(tail -3 "$QEL_SCRATCH/services.log" | tr '\n' '|')" \
  "service61 6160|graphics_close|zoom_set 81|" "services at the close"
expect_eq "$(settings_line 13)" 1 "fresh_start after closing the window"
timeout 5 xdotool search --name '^QEL ' >/dev/null && fail "a QEL window is still open"

# 8. One window for the whole session: "Big" (the third application, 40 x 16
# zoom, a pause after it), launched by a double-click on its cell, runs on
# the window's text screen; the title names
# it; a key typed in the window reaches it; QEL's pause prompt shows in the
# window and takes a key there; the grid comes back in the same window.
# Started a second time, closing the window while it runs hangs it up and
# QEL quits as at a close: settings saved, zoom given back.
sed -i 's/^zoom=.*/zoom=03/' "$root/palmtop.ini"
start_qel
first_window=$window
wait_pixels "${main_screen[@]}" || fail "the title band never showed the third time"
# Waits until the window is titled `want`; false after about thirty seconds.
wait_title() {
  for _ in $(seq 300); do
    [[ "$(xdotool getwindowname "$first_window" 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
window=$first_window
click_at 200 60 1 2
wait_title 'c:\apps\big.bat' ||
  fail "the title did not name the application: $(xdotool getwindowname "$first_window")"
for _ in $(seq 300); do
  grep -q 'Press Enter to return to QEL' "$QEL_SCRATCH/out.txt" 2>/dev/null && break
  sleep 0.1
done
# "This is big.bat on the demo palmtop." on the second row: 36 cells of 16 x 12
# reach x = 576; in 8 x 8 cells it would end at 288.
wait_box 500 12 60 12 ink || fail "no text at 40 x 16 on the second row (mean $(box_mean 500 12 60 12))"
expect_eq "$(box_mean 0 0 640 12)" 1 "the first row of the text screen is blank"
xdotool key Return
for _ in $(seq 300); do
  grep -q 'Press any key to return to QEL' "$QEL_SCRATCH/out.txt" 2>/dev/null && break
  sleep 0.1
done
grep -q 'Press any key to return to QEL' "$QEL_SCRATCH/out.txt" ||
  fail "the application did not take Enter from the window"
wait_title 'QEL · F11 menu · F12 zoom' || fail "the title did not come back to QEL"
xdotool key x
wait_pixels "${main_screen[@]}" || fail "the grid did not come back after the pause"
expect_eq "$(xdotool search --onlyvisible --name '^QEL ' | tail -1)" "$first_window" \
  "the same window after a launch"
xdotool key Return
wait_title 'c:\apps\big.bat' || fail "the second launch did not show in the window"
"$close_window" "$first_window" || fail "cannot ask the window to close during the application"
expect_eq "$(wait_qel)" 0 "qelrun status after closing the window during an application"
expect_eq "$(settings_line 13)" 1 "freshStart after closing during an application"
grep -q '^zoom=03$' "$root/palmtop.ini" || fail "the zoom was not given back"

# 9. Launches from keys pressed in the window that alternate two zooms, with
# two busy processes beside them: every program starts at its own zoom's
# size, never at the one before, nor at a size the program before set.
root="$QEL_SCRATCH/sizes-root"
mkdir -p "$root/c/_dat" "$root/c/apps" "$root/d/dos"
command_com "$root"
printf '#!/bin/sh\necho "$1 $(stty size)" >>"%s"\nstty rows 100 cols 200\n' \
  "$QEL_SCRATCH/sizes" >"$root/c/apps/sizer.bat"
chmod +x "$root/d/dos/command.com" "$root/c/apps/sizer.bat"
sizer() {  # name, zoom, argument
  printf '{"name": "%s", "path": "c:\\\\apps\\\\sizer.bat", "arguments": "%s", "help_text": "",
    "options": {"help": "off", "zoom": "%s", "mono": "off", "dither": "off", "invert": "off",
    "pause": "off", "ask_arguments": "off", "serial_port": "off"}}' "$1" "$3" "$2"
}
printf '{"applications": [%s, %s]}' "$(sizer 'F&orty' 40x16 forty)" "$(sizer 'Eig&hty' 80x25 eighty)" \
  >"$QEL_SCRATCH/sizes.json"
"$QEL_BIN/qellist" import "$QEL_SCRATCH/sizes.json" "$root/c/_dat/applst.dat" ||
  fail "cannot write the sizers' list"
busy=()
for _ in 1 2; do
  yes >/dev/null &
  busy+=($!)
done
cleanup_busy() { kill "${busy[@]}" 2>/dev/null || true; cleanup; }
trap cleanup_busy EXIT
rm -f "$QEL_SCRATCH/sizes"
start_qel
keys=(h h)
for _ in $(seq 6); do keys+=(o h); done
launches=0
for key in "${keys[@]}"; do
  wait_pixels "${main_screen[@]}" || { fail "QEL's grid did not come back after $launches launches"; break; }
  xdotool key "$key"
  launches=$((launches + 1))
  for _ in $(seq 300); do
    (($(cat "$QEL_SCRATCH/sizes" 2>/dev/null | wc -l) >= launches)) && break
    sleep 0.1
  done
done
wait_pixels "${main_screen[@]}" || fail "QEL's grid did not come back after the last launch"
xdotool key Escape
expect_eq "$(wait_qel)" 0 "qelrun status after the sizers"
kill "${busy[@]}" 2>/dev/null || true
want="eighty 25 80,eighty 25 80,"
for _ in $(seq 6); do want+="forty 16 40,eighty 25 80,"; done
expect_eq "$(tr '\n' , <"$QEL_SCRATCH/sizes")" "$want" "each program's terminal size at its start"

((failures == 0)) || exit 1
echo "sdl window: all passed"
