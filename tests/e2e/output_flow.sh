#!/bin/bash
# The session's output always flows, headless under qelrun and in a window,
# with busy processes beside it: an application that stops its terminal's
# output (tcflow), or has a Ctrl+S typed into it, does not leave QEL's title
# and "Loading...", nor its pause prompt, waiting for ever; closing the
# window while such a program runs ends the session; and a reader of
# qelrun's copy of the output that stops reading freezes neither the
# session nor the window, and finds one note where output was dropped.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/x_display.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/c/apps" "$root/d/dos"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG QEL_SCALE
export QEL_ROOT="$root" QEL_SCRATCH QEL_SCREENSHOT_DIR="$QEL_SCRATCH/shots"
mkdir -p "$QEL_SCREENSHOT_DIR"

command_com "$root"
script() {  # an application: its file name, then its body
  printf '#!/bin/sh\n%s\n' "$2" >"$root/c/apps/$1"
  chmod +x "$root/c/apps/$1"
}
stop_output='perl -MPOSIX -e "POSIX::tcflow(1, POSIX::TCOOFF) or exit 1"'
script stopper.bat "$stop_output"
script typer.bat 'read -r line; echo "typer read [$line]" >>"$QEL_SCRATCH/typed"'
script stuck.bat "$stop_output; exec sleep 300"
# 300 KB of numbered lines, then word that it is done.
script printer.bat 'seq -f "printed line %06g ........................................" 1 5000
echo "printer done" >>"$QEL_SCRATCH/printed"'
script napper.bat 'sleep 3; echo "napper woke"'

# The list. Options: help, zoom, mono, dither, invert, pause, ask for
# arguments, serial port. Those with a pause come first, to be launched by
# Enter on their cells (a letter's launch does not pause).
apps=(
  'Stopper, &Pause|stopper.bat|\x00SCFPWE\x00'
  '&Typer|typer.bat|\x00SCFPWE\x00'
  'St&uck|stuck.bat|\x00SCFPWE\x00'
  '&Stopper|stopper.bat|\x00SCFPRE\x00'
  'P&rinter|printer.bat|\x00SCFPRE\x00'
  '&Napper|napper.bat|\x00SCFPRE\x00'
)
{
  list_header ${#apps[@]}
  for entry in "${apps[@]}"; do
    IFS='|' read -r name file options <<<"$entry"
    app "$name" "c:\\apps\\$file" "" "$options"
  done
} >"$root/c/_dat/applst.dat"

busy=()
run_pid=""
reader_pid=""
stop_busy() { ((${#busy[@]} == 0)) || kill "${busy[@]}" 2>/dev/null || true; busy=(); }
cleanup() {
  stop_busy
  end_tree "$run_pid"
  [[ -z "$reader_pid" ]] || kill "$reader_pid" 2>/dev/null || true
  stop_x_display
}
trap cleanup EXIT
for _ in 1 2; do
  yes >/dev/null &
  busy+=($!)
done

ctrl_s=0x1F13
out="$QEL_SCRATCH/out"
# qelrun headless on the keys given; a run that output stopped for good
# would last until the timeout.
run_keys() {
  rm -f "$root/c/_dat/applst.env"  # each run starts on the first cell
  status=0
  printf '%s\n' "$@" | QEL_DISPLAY=headless timeout 60 "$QEL_BIN/qelrun" >"$out" \
    2>"$QEL_SCRATCH/err" || status=$?
}

# 1. Output a program stopped: QEL's title and "Loading..." after it, or
# its pause prompt, and then a quit.
run_keys s Esc
expect_eq "$status" 0 "qelrun after a program stopped the output ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(grep -c 'Loading\.\.\.' "$out")" 2 "\"Loading...\" before and after the program"
run_keys Enter x Esc
expect_eq "$status" 0 "qelrun with a pause after a program stopped the output ($(cat "$QEL_SCRATCH/err"))"
grep -q 'Press any key to return to QEL' "$out" || fail "no pause prompt after the stopped output"

# 2. A Ctrl+S typed into a program that reads a line: it still gets the
# line, and QEL's pause prompt after it shows.
rm -f "$QEL_SCRATCH/typed"
run_keys Right Enter "$ctrl_s" 'type:fine' Enter x Esc
expect_eq "$status" 0 "qelrun after a Ctrl+S typed into a program ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(cat "$QEL_SCRATCH/typed" 2>/dev/null)" "typer read [fine]" "what the program read"
grep -q 'Press any key to return to QEL' "$out" || fail "no pause prompt after the Ctrl+S"

# 3. A reader of the copy that reads nothing: 300 KB of output hold up
# neither the program nor QEL, and qelrun ends long before the reader.
wait_file() {  # a file, then the most tenths of a second to wait for it
  for _ in $(seq "$2"); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
rm -f "$QEL_SCRATCH/status" "$QEL_SCRATCH/printed"
(
  status=0
  printf '%s\n' r Esc | QEL_DISPLAY=headless timeout 60 "$QEL_BIN/qelrun" 2>"$QEL_SCRATCH/err" ||
    status=$?
  echo "$status" >"$QEL_SCRATCH/status"
) | sleep 50 &
reader_pid=$!
wait_file "$QEL_SCRATCH/status" 300 || fail "qelrun waited for a reader that does not read"
expect_eq "$(cat "$QEL_SCRATCH/status" 2>/dev/null)" 0 "qelrun's status beside a stalled reader"
expect_eq "$(cat "$QEL_SCRATCH/printed" 2>/dev/null)" "printer done" "the printer's end"
kill "$reader_pid" 2>/dev/null || true
reader_pid=""

# 4. A reader that stalls until the printer has ended, then reads again
# while the session goes on: it gets the beginning, one note where output
# was dropped, and what came after the gap.
rm -f "$QEL_SCRATCH/printed"
(
  printf '%s\n' r n Esc | QEL_DISPLAY=headless timeout 60 "$QEL_BIN/qelrun" 2>"$QEL_SCRATCH/err"
) | {
  wait_file "$QEL_SCRATCH/printed" 300
  cat >"$QEL_SCRATCH/copy"
}
expect_eq "$(grep -c 'bytes of the programs. output dropped here' "$QEL_SCRATCH/copy")" 1 \
  "notes of dropped output in the copy"
grep -q '^printed line 000001 ' "$QEL_SCRATCH/copy" || fail "the copy's beginning"
sed -n '/output dropped here/,$p' "$QEL_SCRATCH/copy" | grep -q '^napper woke$' ||
  fail "no output after the note"

# 5. In a window: closing it while a program with its output stopped runs
# ends the session, QEL quitting as at any close; and a stalled reader of
# the copy leaves the window answering keys, a screenshot's included.
if [[ ! -e "$QEL_BIN/qel-sdl.so" ]] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "output_flow: no window here (no window module, Xvfb or xdotool): the window checks are left out"
else
  close_window="$QEL_BIN/../test-tools/x_close_window"
  start_x_display
  scale=1
  # Starts qelrun in a window, its output into the command given, and
  # waits for the window.
  start_in_window() {
    rm -f "$QEL_SCRATCH/status"
    (
      (
        status=0
        # SDL2 and the D-Bus library it loads keep blocks to the end, from a
        # module unloaded by then: no suppression can name them (as for the
        # other window tests).
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
          QEL_DISPLAY=sdl timeout 60 "$QEL_BIN/qelrun" --scale "$scale" </dev/null \
          2>"$QEL_SCRATCH/run-err" || status=$?
        echo "$status" >"$QEL_SCRATCH/status"
      ) | "$@"
    ) >/dev/null 2>&1 &
    run_pid=$!
    disown "$run_pid"  # ended by end_tree, without a word from the shell
    window=""
    for _ in $(seq 150); do
      window=$(xdotool search --onlyvisible --name '^QEL ' 2>/dev/null | tail -1) || true
      [[ -n "$window" ]] && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null && return 0
      sleep 0.2
    done
    return 1
  }
  # The main screen's title band: black to x = 639 down to y = 9.
  main_screen=(639 0 1 639 9 1 639 10 0)

  rm -f "$root/c/_dat/applst.env"
  start_in_window cat || fail "no QEL window ($(cat "$QEL_SCRATCH/run-err"))"
  wait_pixels "${main_screen[@]}" || fail "the main screen never showed"
  xdotool key Right Right Return
  launched=0
  for _ in $(seq 300); do
    [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == 'c:\apps\stuck.bat' ]] && { launched=1; break; }
    sleep 0.1
  done
  ((launched)) || fail "the program with its output stopped did not start in the window"
  sleep 0.5
  "$close_window" "$window" || fail "cannot ask the window to close"
  wait_file "$QEL_SCRATCH/status" 300 || fail "qelrun outlived its window"
  expect_eq "$(cat "$QEL_SCRATCH/status" 2>/dev/null)" 0 "qelrun's status after the close"
  end_tree "$run_pid"

  rm -f "$QEL_SCRATCH/printed"
  start_in_window sleep 50 || fail "no QEL window beside a stalled reader"
  wait_pixels "${main_screen[@]}" || fail "the main screen never showed beside a stalled reader"
  xdotool key r
  wait_file "$QEL_SCRATCH/printed" 300 || fail "the printer did not end"
  wait_pixels "${main_screen[@]}" || fail "the window froze beside a stalled reader"
  # The note of a screenshot goes to the same stalled reader.
  xdotool key ctrl+F12
  xdotool key Escape
  wait_file "$QEL_SCRATCH/status" 300 || fail "qelrun did not end beside a stalled reader"
  expect_eq "$(cat "$QEL_SCRATCH/status" 2>/dev/null)" 0 "qelrun's status beside a stalled reader"
  end_tree "$run_pid"
fi

if ((failures)); then
  echo "output_flow: $failures checks failed"
  exit 1
fi
echo "output_flow: all checks passed"
