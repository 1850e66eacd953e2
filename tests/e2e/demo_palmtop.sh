#!/bin/bash
# The demo palmtop: made at build time with a list file QEL reads, a command
# interpreter that hands over to qelcmd and demo applications that run; and
# qel-demo, which copies it on first use and never overwrites it afterwards.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SOURCE:?}" "${QEL_SCRATCH:?}"
demo="$QEL_BIN/../demo/palmtop"
bytes() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The list: header with "QEL240" and the count, one record per application.
apps=$(grep -c '^name:' "$QEL_SOURCE/demo/apps.txt")
list="$demo/c/_dat/applst.dat"
expect_eq "$(stat -c %s "$list")" $((492 + 409 * apps)) "list size"
expect_eq "$(bytes "$list" 0 7)" "51 45 4c 32 34 30 00" "magic"
expect_eq "$(bytes "$list" 10 2)" "$(printf '%02x 00' "$apps")" "count"
expect_eq "$(dd if="$list" bs=1 skip=492 count=7 2>/dev/null | tr -d '\0')" "&Hello" \
  "first record's name"
expect_eq "$(bytes "$list" $((492 + 201)) 1)" "53" "first record's zoom S"

# Two pages of applications, and the records that name a picture carry it
# as their own icon, the same bytes as its icon file.
((apps > 24)) || fail "only $apps applications: no second page"
calc=$(($(grep '^name:' "$QEL_SOURCE/demo/apps.txt" | grep -n '&Calc$' | cut -d: -f1) - 1))
record=$((492 + 409 * calc))
expect_eq "$(bytes "$list" $((record + 208)) 1)" "01" "Calc's has_icon"
expect_eq "$(bytes "$list" $((record + 209)) 200)" "$(bytes "$demo/a/system/icons/calc.icn" 0 200)" \
  "Calc's icon"
expect_eq "$(ls "$demo/a/system/icons" | grep -c '\.icn$')" 17 "icon files to browse"
# The DOS demo program is the one the build assembled, or, without nasm, a
# stand-in script that says why it is not there.
if [[ -f "$QEL_BIN/../demo/dos/DOSDEMO.COM" ]]; then
  cmp -s "$QEL_BIN/../demo/dos/DOSDEMO.COM" "$demo/c/apps/dosdemo.com" ||
    fail "c:\apps\dosdemo.com is not the assembled DOS program"
else
  grep -q 'nasm was missing' "$demo/c/apps/dosdemo.com" || fail "no stand-in for the DOS program"
fi


mkdir -p "$QEL_SCRATCH/fakebin"
printf '#!/bin/sh\nprintf "qelcmd got: %%s\\n" "$*"\n' >"$QEL_SCRATCH/fakebin/qelcmd"
chmod +x "$QEL_SCRATCH/fakebin/qelcmd"
expect_eq "$(QEL_BIN="$QEL_SCRATCH/fakebin" "$demo/d/dos/command.com" /c 'c:\apps\hello.bat' a b)" \
  'qelcmd got: /c c:\apps\hello.bat a b' "command.com"
expect_eq "$(wc -l <"$demo/d/dos/command.com")" 2 "command.com lines"

# The demo applications run and show what they got.
out=$("$demo/c/apps/args.bat" one two </dev/null)
[[ "$out" == *"It got 2 argument(s): one two"* ]] || fail "args.bat said: $out"
out=$(QEL_ROOT="$demo" "$demo/c/apps/notes.bat" 'C:\DOCS\TODO.TXT' </dev/null)
[[ "$out" == *"To do on the demo palmtop"* ]] || fail "notes.bat did not show the file: $out"

# They say in words what the launch set up on the palmtop: palmtop.ini as a
# launch leaves it, and the line the application prints.
words="$QEL_SCRATCH/words"
mkdir -p "$words"
while IFS='|' read -r ini want; do
  printf '%b' "$ini" >"$words/palmtop.ini"
  out=$(QEL_ROOT="$words" "$demo/c/apps/hello.bat" </dev/null | grep '^The palmtop:' || true)
  expect_eq "$out" "The palmtop: $want" "words for [$ini]"
done <<'CASES'
zoom=85\ndisplay_bits=02\nserial_port=1\n|zoom 40 × 16, inverse video off, shading off, serial port on
zoom=81\ndisplay_bits=01\nserial_port=0\n|zoom 64 × 18, inverse video on, shading on, serial port off
zoom=03\ndisplay_bits=03\n|zoom 80 × 25, inverse video on, shading off, serial port off
|zoom 80 × 25, inverse video off, shading off, serial port off
zoom=21\ndisplay_bits=x\n|zoom number 21h, inverse video off, shading off, serial port off
CASES
set +e
"$demo/c/apps/failing.bat" >/dev/null </dev/null
code=$?
set -e
expect_eq "$code" 3 "failing.bat exit code"

# qel-demo: the first run copies the demo palmtop to QEL_ROOT and runs QEL
# there; Esc at the end of the key script quits, and the loader ends with 0.
root="$QEL_SCRATCH/data/qel/palmtop"

# Without a display and without --headless: one line that says so and how to
# run headless with a key script, then QEL runs headless; with nothing on
# standard input every key is Esc, so it quits at once and the loader ends 0.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QEL_DISPLAY QEL_ROOT="$root" "$QEL_BIN/qel-demo" </dev/null \
  >"$QEL_SCRATCH/out.txt" 2>"$QEL_SCRATCH/err.txt" || status=$?
expect_eq "$status" 0 "qel-demo without a display"
expect_eq "$(grep -c 'no display' "$QEL_SCRATCH/err.txt")" 1 "lines about the missing display"
grep -q -- "--fresh --headless < .*tour.keys" "$QEL_SCRATCH/err.txt" ||
  fail "no key script hint with --fresh, which the tour needs: $(cat "$QEL_SCRATCH/err.txt")"
grep -q "QEL has ended" "$QEL_SCRATCH/out.txt" || fail "QEL did not run headless: $(cat "$QEL_SCRATCH/out.txt")"
rm -rf "$root"

# With a window, the line on standard error names the window's keys and no
# terminal: started from a desktop there is none, and applications run in
# the window. (No X server here: the window then cannot open, after the line.)
env -u DISPLAY -u WAYLAND_DISPLAY QEL_ROOT="$root" QEL_DISPLAY=sdl "$QEL_BIN/qel-demo" </dev/null \
  >/dev/null 2>"$QEL_SCRATCH/err.txt" || true
grep -q "QEL opens in a window: F11 is the menu key" "$QEL_SCRATCH/err.txt" ||
  fail "no line on the window: $(cat "$QEL_SCRATCH/err.txt")"
grep -qi "terminal" "$QEL_SCRATCH/err.txt" && fail "the window's line speaks of a terminal"
rm -rf "$root"

# What the manual page and the README say of the demo: its number of
# applications, and the tour run with --fresh wherever it is shown.
for doc in "$QEL_SOURCE/docs/man/qel-demo.1" "$QEL_SOURCE/README.md"; do
  text="$(sed 's/\\//g' "$doc" | tr '\n' ' ')"
  said="$(grep -Eo '[0-9]+ applications on two pages' <<<"$text" || true)"
  expect_eq "${said%% *}" "$apps" "$(basename "$doc")'s number of demo applications"
  tours="$(sed 's/\\//g' "$doc" | grep -E 'qel-demo .*< .*tour.keys' || true)"
  [[ -n "$tours" ]] || fail "$(basename "$doc") shows no tour"
  grep -v -- '--fresh' <<<"$tours" && fail "$(basename "$doc") shows the tour without --fresh"
done
run_demo() {
  env -u DISPLAY -u WAYLAND_DISPLAY QEL_ROOT="$root" QEL_DISPLAY=headless \
    "$QEL_BIN/qel-demo" <<<"Esc" >"$QEL_SCRATCH/out.txt" 2>"$QEL_SCRATCH/err.txt"
}
run_demo || fail "first run ended with $? ($(cat "$QEL_SCRATCH/err.txt"))"
cmp -s "$list" "$root/c/_dat/applst.dat" || fail "the copy's list differs"
[[ -x "$root/d/dos/command.com" ]] || fail "the copy has no command.com"
[[ ! -e "$root/.qel-demo-palmtop" ]] || fail "the build marker was copied"
grep -q "made a demo palmtop in $root" "$QEL_SCRATCH/err.txt" || fail "no word about the copy"
grep -q "headless" "$QEL_SCRATCH/err.txt" || fail "no word about the headless screen"
settings="$root/c/_dat/applst.env"
if [[ -f "$settings" ]]; then
  expect_eq "$(tr -d '\r' <"$settings" | sed -n 13p)" 1 "fresh_start after the quit"
else
  fail "QEL wrote no settings file"
fi
ls "$(dirname "$root")" | grep -q '^\.qel-demo' && fail "a staging folder was left behind"

# The second run leaves the user's palmtop as it is.
echo "mine" >"$root/c/mine.txt"
printf 'changed' >"$root/c/_dat/applst.dat"
run_demo || fail "second run ended with $?"
expect_eq "$(cat "$root/c/_dat/applst.dat")" "changed" "the user's list after a second run"
[[ -f "$root/c/mine.txt" ]] || fail "the user's file went away"
grep -q "made a demo palmtop" "$QEL_SCRATCH/err.txt" && fail "the second run copied again"

# The tour the README shows starts two demo applications and quits, with
# --fresh even over a user's palmtop that has moved on (here the one changed
# above): it runs on a fresh copy, which goes away, and leaves the user's alone.
mkdir -p "$QEL_SCRATCH/tmp"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QEL_ROOT="$root" QEL_DISPLAY=headless TMPDIR="$QEL_SCRATCH/tmp" \
  timeout 60 "$QEL_BIN/qel-demo" --fresh --headless <"$QEL_SOURCE/demo/tour.keys" \
  >"$QEL_SCRATCH/tour.txt" 2>&1 || status=$?
expect_eq "$status" 0 "tour exit code"
grep -q "This is big.bat" "$QEL_SCRATCH/tour.txt" || fail "the tour did not start big.bat"
grep -q "It got 2 argument(s): no pause" "$QEL_SCRATCH/tour.txt" || fail "the tour did not start quick.bat"
expect_eq "$(cat "$root/c/_dat/applst.dat")" "changed" "the user's list after a fresh tour"
expect_eq "$(ls -A "$QEL_SCRATCH/tmp")" "" "the fresh copy is removed"

# The Reader shows a document that holds control sequences no terminal keeps
# (c:\docs\output.txt): the text screen takes them, the Reader goes on to
# its end and waits for Enter, and QEL quits as usual.
reader="$QEL_SCRATCH/reader"
cp -a "$demo" "$reader"
status=0
printf '%s\n' Space r 'type:c:\docs\output.txt' F10 Enter Esc |
  env -u DISPLAY -u WAYLAND_DISPLAY QEL_ROOT="$reader" QEL_DISPLAY=headless \
    timeout 60 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/reader.txt" 2>"$QEL_SCRATCH/err.txt" || status=$?
expect_eq "$status" 0 "qelrun after the Reader showed output.txt ($(cat "$QEL_SCRATCH/err.txt"))"
grep -q 'The Reader goes on as before' "$QEL_SCRATCH/reader.txt" ||
  fail "the Reader did not show output.txt to its end"
grep -q 'Press Enter to return to QEL' "$QEL_SCRATCH/reader.txt" || fail "the Reader did not wait for Enter"

((failures == 0)) || exit 1
echo "demo palmtop: all passed"
