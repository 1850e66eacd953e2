#!/bin/bash
# Which windows QEL's window takes in, and what it shows of them, on a
# virtual X display (Xvfb), with PATTERN.COM (tests/dos/pattern.asm):
#  - nothing of a DOSBox's own start shows in QEL's window: while the
#    DOSBox kept ready starts, the main screen stays as it was; from the
#    launch's key of a program that draws nothing (REPORT.COM, which waits
#    a second) to its end, ready or cold, every picture shows ink only on
#    the text screen's first lines, QEL's own word or the program's cursor
#    (DOSBox's logo would put ink elsewhere), also on a busy machine;
#  - keys typed while the ready DOSBox waits never reach the program;
#  - a window of QEL's class made by another X client (claiming the ready
#    DOSBox's process, too) stays on the desktop, before and during a
#    program, and the program keeps its picture and its keys;
#  - a DOS program left running by a Linux program of QEL's
#    (setsid qelcmd ... &) keeps a window of its own and never covers QEL's
#    screen nor gets its keys;
#  - DOSBox's window does not take the focus from another program's window
#    the user went to while DOSBox started.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/x_display.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
unset QEL_ROOT QEL_DISPLAY QEL_CLOCK QEL_SERVICE_LOG QEL_SCALE QEL_DOS_WINDOW QEL_DOS_READY \
  WAYLAND_DISPLAY DISPLAY SDL_VIDEODRIVER
pattern_com="$QEL_BIN/../test-tools/dos/PATTERN.COM"
report_com="$QEL_BIN/../test-tools/dos/REPORT.COM"
make_window="$QEL_BIN/../test-tools/x_make_window"
if [[ ! -e "$QEL_BIN/qel-sdl.so" ]]; then
  echo "SKIP: this build has no window (configured with QEL_SDL=OFF)"
  exit 77
fi
if [[ ! -f "$pattern_com" ]]; then
  echo "SKIP: no DOS test program (nasm was missing when the build ran)"
  exit 77
fi
for tool in dosbox bwrap Xvfb xdotool xwininfo import convert cmp "$make_window"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/packages.sh installs it)"; exit 1; }
done

root="$QEL_SCRATCH/root"
mkdir -p "$root/c/apps" "$root/c/_dat" "$QEL_SCRATCH/tmp"
export TMPDIR="$QEL_SCRATCH/tmp"
cp "$pattern_com" "$root/c/apps/PATTERN.COM"
cp "$report_com" "$root/c/apps/REPORT.COM"
command_com "$root"
# (It waits a moment: the hang-up at its end must find qelcmd in its own
# session already.)
printf '#!/bin/sh\nsetsid "$QEL_BIN/qelcmd" /c %s </dev/null >/dev/null 2>&1 &\necho $! >%s\nsleep 1\n' \
  "'c:\\apps\\pattern.com'" "$QEL_SCRATCH/background.pid" >"$root/c/apps/behind.sh"
chmod +x "$root/c/apps/behind.sh"
{
  list_header 3
  app '&Pattern' 'c:\apps\pattern.com' '' '\x00SCFPRE\x00'
  app '&Behind' 'c:\apps\behind.sh' '' '\x00SCFPRE\x00'
  app '&Quiet' 'c:\apps\report.com' '~' '\x00SCFPRE\x00'
} >"$root/c/_dat/applst.dat"
report="$root/c/PATTERN.TXT"

run_pid="" fakes="" hogs="" behind=""
cleanup() {
  local process
  # shellcheck disable=SC2086
  for process in $fakes $hogs $behind; do kill "$process" 2>/dev/null || true; done
  for process in $(dosbox_below "$run_pid"); do kill -9 "$process" 2>/dev/null || true; done
  [[ -z "$run_pid" ]] || kill "$run_pid" 2>/dev/null || true
  stop_x_display
}
trap cleanup EXIT
start_x_display

scale=1
main_screen=(639 0 1 639 9 1 0 9 1 639 10 0 320 10 0)
pattern=(0 0 1 639 0 1 0 199 1 639 199 1 1 1 0 638 198 0 320 100 0
  24 30 1 25 30 0 26 30 1 400 20 1 400 21 0 96 80 1 199 119 1 95 80 0 200 80 0
  440 140 1 599 179 1 439 140 0 600 140 0)

# qelrun in a window, on its main screen; $1 is QEL_DOS_READY.
start_qel() {
  rm -f "$QEL_SCRATCH/status"
  (
    cd "$QEL_SCRATCH"
    status=0
    QEL_ROOT="$root" QEL_DISPLAY=sdl QEL_CLOCK="2026-12-12 09:30" QEL_DOS_READY="$1" timeout 300 \
      "$QEL_BIN/qelrun" --scale "$scale" </dev/null >"$QEL_SCRATCH/out.txt" \
      2>"$QEL_SCRATCH/run-err.txt" || status=$?
    echo "$status" >"$QEL_SCRATCH/status"
  ) >/dev/null 2>&1 &
  run_pid=$!
  await_qel_window "${main_screen[@]}"
  cp "$QEL_SCRATCH/shot.gray" "$QEL_SCRATCH/main.gray"
}
end_qel() {  # what
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 300); do
    [[ -s "$QEL_SCRATCH/status" ]] && break
    sleep 0.1
  done
  expect_eq "$(cat "$QEL_SCRATCH/status" 2>/dev/null)" 0 "$1: qelrun's status"
  run_pid=""
}
# The DOSBox below qelrun that waits for a launch, once it does.
waiting_dosbox() {
  local process
  for _ in $(seq 600); do
    for process in $(dosbox_below "$run_pid"); do
      grep -q pipe_read "/proc/$process/wchan" 2>/dev/null && { echo "$process"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# Whether window $1 stands on the desktop, shown: a child of the root.
on_desktop() {
  local info tree
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  tree=$(xwininfo -id "$1" -tree 2>/dev/null) || return 1
  [[ "$info" == *"Map State: IsViewable"* && "$tree" == *"Parent window id: $(
    xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') "* ]]
}

# Shoots until the DOSBox kept ready waits; every shot must be the main
# screen as it first showed.
hidden_start() {  # what
  local waiting="" shots=0
  for _ in $(seq 600); do
    if shoot; then
      shots=$((shots + 1))
      cmp -s "$QEL_SCRATCH/shot.gray" "$QEL_SCRATCH/main.gray" || {
        cp "$QEL_SCRATCH/shot.gray" "$QEL_SCRATCH/start-$1.gray"
        fail "$1: QEL's main screen changed while the ready DOSBox started (start-$1.gray)"
        break
      }
    fi
    for process in $(dosbox_below "$run_pid"); do
      grep -q pipe_read "/proc/$process/wchan" 2>/dev/null && waiting=$process
    done
    [[ -n "$waiting" ]] && break
  done
  [[ -n "$waiting" ]] || fail "$1: no DOSBox waits"
  ((shots > 0)) || fail "$1: the start was not watched"
}

# Ink of the last shot below the text screen's first four lines (QEL's
# "Loading...", its word on DOSBox, the program's cursor), in pixels.
stray_ink() {
  od -An -tu1 -v -j $((32 * 640)) "$QEL_SCRATCH/shot.gray" |
    awk '{ for (i = 1; i <= NF; i++) if ($i < 128) n++ } END { print n + 0 }' || true
}
# Launches Quiet and shoots until its report is written: no shot but QEL's
# main screen may hold ink below the first lines.
quiet_launch_watched() {  # what
  local shots=0 stray
  rm -f "$root/c/REPORT.TXT"
  xdotool key q
  for _ in $(seq 600); do
    shoot || continue
    shots=$((shots + 1))
    cmp -s "$QEL_SCRATCH/shot.gray" "$QEL_SCRATCH/main.gray" && stray=0 || stray=$(stray_ink)
    if ((stray > 0)); then
      cp "$QEL_SCRATCH/shot.gray" "$QEL_SCRATCH/stray-$1.gray"
      fail "$1: $stray pixels of ink that neither QEL nor the program drew (stray-$1.gray)"
      break
    fi
    [[ -s "$root/c/REPORT.TXT" ]] && break
  done
  # A launch to the DOSBox kept ready can be over within two pictures of a
  # busy machine: one taken while it ran is a watch.
  ((shots > 0)) || fail "$1: the launch was not watched ($shots pictures)"
  [[ -s "$root/c/REPORT.TXT" ]] || fail "$1: Quiet did not end"
  wait_pixels "${main_screen[@]}" || fail "$1: QEL's screen did not come back after Quiet"
}
end_program() {  # what: a key to the program, then QEL's screen again
  rm -f "$report"
  xdotool key k
  for _ in $(seq 300); do
    [[ -s "$report" ]] && break
    sleep 0.1
  done
  expect_eq "$(tr -d '\r\n' <"$report" 2>/dev/null)" "key=256B" "$1: the key the program read"
  wait_pixels "${main_screen[@]}" || fail "$1: QEL's screen did not come back"
}

# 1. The ready DOSBox starts unseen. Keys typed while it waits never reach
# the program, which reads the one typed after it began. Its picture is the
# reference for what follows.
start_qel 1
hidden_start "first start"
xdotool type --delay 50 xyz
sleep 0.3
xdotool key Return
wait_pixels "${pattern[@]}" || fail "the pattern did not show in QEL's window"
end_program "typed while DOSBox waited"
waiting_dosbox >/dev/null || fail "no DOSBox waits for Quiet"
quiet_launch_watched "ready"

# 2. A window of QEL's class from another client, claiming the ready
# DOSBox's process, before the program and while it runs: it stays on the
# desktop, and QEL's window keeps its own picture and the program's.
waiting=$(waiting_dosbox) || fail "no DOSBox waits for the foreign window's test"
class="qel-dos-$window"
"$make_window" "$class" "DOSBox" "${waiting:-1}" >"$QEL_SCRATCH/fake1" &
fakes="$fakes $!"
for _ in $(seq 100); do [[ -s "$QEL_SCRATCH/fake1" ]] && break; sleep 0.1; done
fake=$(cat "$QEL_SCRATCH/fake1")
sleep 1
on_desktop "$fake" ||
  fail "a window of QEL's class from another client was taken from the desktop: $(xwininfo -id "$fake" -tree 2>&1 | head -5 | tr '\n' ' ')"
wait_pixels "${main_screen[@]}" || fail "a foreign window of QEL's class covered QEL's main screen"
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
wait_pixels "${pattern[@]}" || fail "the pattern did not show beside a foreign window"
"$make_window" "$class" "DOSBox" >"$QEL_SCRATCH/fake2" &
fakes="$fakes $!"
for _ in $(seq 100); do [[ -s "$QEL_SCRATCH/fake2" ]] && break; sleep 0.1; done
sleep 1
on_desktop "$(cat "$QEL_SCRATCH/fake2")" || fail "a foreign window made during the program was taken"
on_desktop "$fake" || fail "the foreign window was taken once the program ran"
expect_pixels "the pattern beside foreign windows" "${pattern[@]}"
end_program "beside foreign windows"
# shellcheck disable=SC2086
kill $fakes 2>/dev/null || true
fakes=""

# 3. A DOS program that a Linux program leaves running behind it keeps a
# window of its own: QEL's main screen stays, and QEL's keys stay QEL's.
rm -f "$QEL_SCRATCH/background.pid" "$report"
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key b
for _ in $(seq 300); do [[ -s "$QEL_SCRATCH/background.pid" ]] && break; sleep 0.1; done
behind=$(cat "$QEL_SCRATCH/background.pid" 2>/dev/null || true)
own=""
for _ in $(seq 300); do
  for id in $(xdotool search --name '^DOSBox' 2>/dev/null); do
    on_desktop "$id" && own=$id
  done
  [[ -n "$own" ]] && break
  sleep 0.1
done
[[ -n "$own" ]] || fail "the DOS program left behind showed no window of its own"
# Out of the way of QEL's window on the screen, which the pictures are read
# from: its own window may stand anywhere on the desktop.
[[ -z "$own" ]] || xdotool windowmove "$own" 960 600 2>/dev/null || true
sleep 1
wait_pixels "${main_screen[@]}" || fail "the DOS program left behind covered QEL's screen"
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key k
sleep 2
[[ -s "$report" ]] && fail "a key typed in QEL's window reached the program left behind"
[[ -z "$behind" ]] || kill "$behind" 2>/dev/null || true
for _ in $(seq 100); do [[ -n "$behind" && -d "/proc/$behind" ]] || break; sleep 0.1; done
behind=""
end_qel "ready"

# 4. Cold (QEL_DOS_READY=0): nothing of DOSBox's start shows either.
start_qel 0
quiet_launch_watched "cold"
# 5. DOSBox's window does not take the focus from a window the user went to
# while DOSBox started.
xdotool key Return
"$make_window" other "Another program" focus >"$QEL_SCRATCH/other" &
fakes="$fakes $!"
for _ in $(seq 100); do [[ -s "$QEL_SCRATCH/other" ]] && break; sleep 0.1; done
other=$(cat "$QEL_SCRATCH/other")
wait_pixels "${pattern[@]}" || fail "the pattern did not show while another window had the focus"
sleep 0.5
expect_eq "$(xdotool getwindowfocus 2>/dev/null)" "$other" "the focus after DOSBox started"
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
end_program "after the focus went elsewhere"
# shellcheck disable=SC2086
kill $fakes 2>/dev/null || true
fakes=""
end_qel "cold"

# 6. The same on a busy machine: two processes that never sleep.
for _ in 1 2; do
  (while :; do :; done) &
  hogs="$hogs $!"
done
start_qel 1
hidden_start "busy start"
quiet_launch_watched "ready, busy"
end_qel "ready, busy"
start_qel 0
quiet_launch_watched "cold, busy"
end_qel "cold, busy"
# shellcheck disable=SC2086
kill $hogs 2>/dev/null || true
hogs=""
expect_eq "$(compgen -G "$TMPDIR/qelcmd-*" || true)" "" "run folders left behind"

# 7. An X server that cannot say which process made a window (no
# X-Resource): nothing comes in, qelrun says so in one line, and a DOS
# program keeps DOSBox's own window.
Xvfb -displayfd 4 -screen 0 1600x900x24 -nolisten tcp -noreset -extension X-Resource \
  4>"$QEL_SCRATCH/display2" >/dev/null 2>&1 &
xvfb2=$!
fakes="$fakes $xvfb2"
for _ in $(seq 300); do grep -q . "$QEL_SCRATCH/display2" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$QEL_SCRATCH/display2")"
start_qel 0
expect_eq "$(grep -c "DOS programs show in DOSBox's own window" "$QEL_SCRATCH/run-err.txt")" 1 \
  "the word on an X server without X-Resource ($(cat "$QEL_SCRATCH/run-err.txt"))"
xdotool key Return
own=""
for _ in $(seq 300); do
  for id in $(xdotool search --name '^DOSBox' 2>/dev/null); do on_desktop "$id" && own=$id; done
  [[ -n "$own" ]] && break
  sleep 0.1
done
[[ -n "$own" ]] || fail "no window of DOSBox's own without X-Resource"
[[ -z "$own" ]] || xdotool windowmove "$own" 960 600 2>/dev/null || true
# The key once the program waits for it: DOSBox's title names the program.
for _ in $(seq 300); do
  [[ "$(xdotool getwindowname "$own" 2>/dev/null)" == *PATTERN* ]] && break
  sleep 0.1
done
sleep 1
timeout 5 xdotool windowfocus --sync "$own" 2>/dev/null || true
xdotool key k
wait_pixels "${main_screen[@]}" || fail "QEL did not come back after DOSBox's own window"
end_qel "without X-Resource"
kill "$xvfb2" 2>/dev/null || true

((failures == 0)) || exit 1
echo "dos guests: all passed"
