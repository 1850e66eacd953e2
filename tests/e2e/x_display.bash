# What the window tests share: a virtual X display of their own (Xvfb), and
# reading QEL's window back pixel by pixel. Source after lib.bash; the
# caller sets `scale` and `window` (QEL's X window) before reading pixels.

# Starts Xvfb on a free display number and exports DISPLAY; stops the test
# when it cannot. Xvfb ends with the test (stop_x_display, from its trap).
# Without -noreset the server starts afresh whenever its last client leaves
# (QEL at its quit), and refuses whoever connects meanwhile.
xvfb_pid=""
start_x_display() {
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$QEL_SCRATCH/display" \
    >/dev/null 2>"$QEL_SCRATCH/xvfb.txt" &
  xvfb_pid=$!
  for _ in $(seq 300); do
    grep -q . "$QEL_SCRATCH/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q . "$QEL_SCRATCH/display" || { echo "FAIL: Xvfb did not start: $(cat "$QEL_SCRATCH/xvfb.txt")"; exit 1; }
  export DISPLAY=":$(head -1 "$QEL_SCRATCH/display")"
}
stop_x_display() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

# The window's pixels, one grey byte each, as the screen shows them: read
# from the root window, since a window of a DirectColor visual (which SDL's
# OpenGL may choose) reads back black before its colours are set.
shoot() {
  local geometry
  geometry=$(xwininfo -id "$window" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { if (w) print w "x" h "+" x "+" y }')
  [[ -n "$geometry" ]] &&
    import -window root -crop "$geometry" +repage -depth 8 "gray:$QEL_SCRATCH/shot.gray" 2>/dev/null
}
# Palmtop pixel (x, y) as the window shows it: 1 when its whole square is
# black, 0 when all white, "blur" when mixed.
palmtop_pixel() {
  local values width=$((640 * scale))
  values=$(for ((dy = 0; dy < scale; dy++)); do
    od -An -tu1 -v -j $(((($2 * scale + dy) * width) + $1 * scale)) -N "$scale" \
      "$QEL_SCRATCH/shot.gray"
  done | tr -s ' \n' '\n' | grep -v '^$' | awk '{ print ($1 < 128) ? 1 : 0 }' | sort -u | tr -d '\n')
  case "$values" in 1) echo 1 ;; 0) echo 0 ;; *) echo blur ;; esac
}
# Shoots until every triple x y want holds at once; false after about
# thirty seconds (a busy machine, a DOSBox still starting).
wait_pixels() {
  local args=("$@") i ok
  for _ in $(seq 300); do
    if shoot; then
      ok=1
      for ((i = 0; i < ${#args[@]}; i += 3)); do
        [[ "$(palmtop_pixel "${args[i]}" "${args[i + 1]}")" == "${args[i + 2]}" ]] || { ok=0; break; }
      done
      ((ok)) && return 0
    fi
    sleep 0.1
  done
  return 1
}
# Waits for qelrun's window (its id in $window, focused) and QEL's main
# screen in it, the pixel triples given; ends the test when either never
# comes. qelrun's standard error is in run-err.txt of the scratch folder.
await_qel_window() {
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^QEL ' 2>/dev/null | tail -1) || true
    [[ -n "$window" ]] && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null && break
    window=""
    sleep 0.1
  done
  [[ -n "$window" ]] || { echo "FAIL: no QEL window ($(cat "$QEL_SCRATCH/run-err.txt"))"; exit 1; }
  wait_pixels "$@" || { echo "FAIL: QEL's main screen never showed"; exit 1; }
}
# qelrun's exit status once the subshell that ran it wrote it to status in
# the scratch folder; "timeout" after the tenths of a second given (300).
wait_qel() {
  for _ in $(seq "${1:-300}"); do
    [[ -s "$QEL_SCRATCH/status" ]] && break
    sleep 0.1
  done
  cat "$QEL_SCRATCH/status" 2>/dev/null || echo timeout
}
# Checks triples x y want against the last shot, one failure each.
expect_pixels() {  # what, then triples x y want
  local what=$1
  shift
  while (($#)); do
    expect_eq "$(palmtop_pixel "$1" "$2")" "$3" "$what at ($1, $2)"
    shift 3
  done
}

# The windows standing on the desktop: the root's children that are shown.
desktop_windows() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && printf '%d\n' "$id"
  done
  return 0
}

# Every process below `pid`, one a line.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
# The DOSBox processes below `pid`.
dosbox_below() {
  local process
  for process in $(descendants "$1"); do
    [[ "$(cat "/proc/$process/comm" 2>/dev/null)" == dosbox ]] && echo "$process"
  done
  return 0
}
