#!/bin/bash
# The machine holds whatever a program does, headless under qelrun: escape
# sequences that libvterm takes badly, applications that crash or are
# stopped with Ctrl+C again and again, programs that print now and then or
# flood and never read, a terminal size set by a program, a program that
# hides its cursor and dies inside a string; and, with busy processes beside
# it, launches that alternate zooms each start at their own zoom's size.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/c/apps" "$root/d/dos"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless QEL_SCRATCH

command_com "$root"
script() {  # an application: its file name, then its body
  printf '#!/bin/sh\n%s\n' "$2" >"$root/c/apps/$1"
  chmod +x "$root/c/apps/$1"
}
# The review's escape sequences, the first before anything was printed.
script escapes.bat '
printf "\033[5b"
printf "\033[%s" "$(printf ";%.0s" $(seq 17))m" "$(printf ";%.0s" $(seq 200))m"
printf "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19H"
printf "\033[%sB" "$(printf "9%.0s" $(seq 40))"
printf "\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;38m"
printf "\033]0;%s\007" "$(head -c 100000 /dev/zero | tr "\000" x)"
printf "\033P%s\033\\\\" "$(head -c 100000 /dev/zero | tr "\000" y)"
printf "\033%sB\033[%sq" "$(head -c 300 /dev/zero | tr "\000" "(")" "$(head -c 300 /dev/zero | tr "\000" " ")"
printf "\342\200\213\033[5b\302\204\302\233"
printf "\033Pq\001x\033"; sleep 0.2; printf "\\\\"
printf "\033[0m\r\nstill here\r\n"
read -r line
echo "escapes read [$line]" >>"$QEL_SCRATCH/typed"'
script segv.bat 'ulimit -c 0; echo segv >>"$QEL_SCRATCH/deaths"; kill -SEGV $$'
script interrupt.bat 'echo interrupt >>"$QEL_SCRATCH/deaths"; read -r line'
script ticker.bat 'while :; do echo tick; sleep 0.5; done'
script flood.bat 'exec yes flood'
# Says how large its terminal is at its start, then sets another size.
script sizer.bat 'echo "$1 $(stty size)" >>"$QEL_SCRATCH/sizes"; stty rows 100 cols 200'
script hider.bat 'printf "bye\033[?25l\033]0;never ended"'

# The list. Options: help, zoom, mono, dither, invert, pause, ask for
# arguments, serial port. The first launches by Enter (so its pause is
# saved), the others by their letters.
apps=(
  'Hider|hider.bat||\x00MCFNWE\x00'
  '&Escapes|escapes.bat||\x00SCFPRE\x00'
  '&Segv|segv.bat||\x00SCFPRE\x00'
  '&Interrupt|interrupt.bat||\x00SCFPRE\x00'
  '&Ticker|ticker.bat||\x00SCFPRE\x00'
  'F&lood|flood.bat||\x00SCFPRE\x00'
  'F&orty|sizer.bat|forty|\x00LCFPRE\x00'
  'Eig&hty|sizer.bat|eighty|\x00SCFPRE\x00'
)
{
  list_header ${#apps[@]}
  for entry in "${apps[@]}"; do
    IFS='|' read -r name file tail options <<<"$entry"
    app "$name" "c:\\apps\\$file" "$tail" "$options"
  done
} >"$root/c/_dat/applst.dat"

# Runs qelrun with the keys after the first argument as its key script; its
# output goes to the first argument, its errors and status to err and status.
run_into() {
  local out=$1
  shift
  status=0
  printf '%s\n' "$@" | timeout 120 "$QEL_BIN/qelrun" >"$out" 2>"$QEL_SCRATCH/err" || status=$?
}
out="$QEL_SCRATCH/out"
ctrl_c=0x2E03
# The mean brightness (0 black .. 1 white) of a box of a snapshot.
mean() { convert "$1" -crop "$2x$3+$4+$5" +repage -format '%[fx:mean]' info:; }
snaps="$QEL_SCRATCH/snaps"
mkdir -p "$snaps"

# 1. A program that hides its cursor and dies inside a string: QEL's pause
# prompt after it shows whole on the inverse-video screen, with the cursor
# after it (64 x 18 cells of 10 x 11; the cursor's two lines under cell 33
# of row 1, white on black).
run_into "$out" Enter "!snap $snaps/pause.png" x Esc
expect_eq "$status" 0 "qelrun after the hider ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(mean "$snaps/pause.png" 10 2 330 20)" 1 "the cursor after the pause prompt"
awk -v m="$(mean "$snaps/pause.png" 330 11 0 11)" 'BEGIN { exit !(m > 0 && m < 1) }' ||
  fail "the pause prompt does not show on row 1"

# 2. The escape sequences: the application goes on after them and reads
# what is typed; qelrun ends as at any quit.
run_into "$out" e 'type:fine' Enter Esc
expect_eq "$status" 0 "qelrun after the escape sequences ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(cat "$QEL_SCRATCH/typed" 2>/dev/null)" "escapes read [fine]" "what the application read"
grep -q '^still here$' "$out" || fail "the application's text after the sequences"

# 3. An application that crashes six times running, then one stopped with
# Ctrl+C three times: QEL comes back after each, and quits at Esc.
run_into "$out" s s s s s s i "$ctrl_c" i "$ctrl_c" i "$ctrl_c" Esc
expect_eq "$status" 0 "qelrun after the crashes ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(sort "$QEL_SCRATCH/deaths" | uniq -c | tr -s ' ' | tr '\n' ,)" " 3 interrupt, 6 segv," \
  "the applications' deaths"
grep -q 'three times in a row' "$QEL_SCRATCH/err" && fail "the applications' deaths stopped qelrun"

# 4. A program that prints every half second and one that floods, neither
# reading: each gets its Ctrl+C (the flood's copy goes nowhere, it would
# fill the disk); then one still printing when the script ends gets end of
# input and the hang-up, and QEL quits.
run_into "$out" t "$ctrl_c" Esc
expect_eq "$status" 0 "qelrun after the ticker ($(cat "$QEL_SCRATCH/err"))"
grep -q '^tick$' "$out" || fail "the ticker did not run"
run_into /dev/null l "$ctrl_c" Esc
expect_eq "$status" 0 "qelrun after the flood ($(cat "$QEL_SCRATCH/err"))"
run_into "$out" t
expect_eq "$status" 0 "qelrun with the ticker running at the script's end ($(cat "$QEL_SCRATCH/err"))"

# 5. A size set by a program does not reach the next one; launches that
# alternate zooms each start at their own zoom's size, with two busy
# processes beside them.
busy=()
stop_busy() { ((${#busy[@]} == 0)) || kill "${busy[@]}" 2>/dev/null || true; busy=(); }
trap stop_busy EXIT
for _ in 1 2; do
  yes >/dev/null &
  busy+=($!)
done
rm -f "$QEL_SCRATCH/sizes"
keys=(h h)
for _ in $(seq 6); do keys+=(o h); done
run_into "$out" "${keys[@]}" Esc
stop_busy
expect_eq "$status" 0 "qelrun after the sizers ($(cat "$QEL_SCRATCH/err"))"
want="eighty 25 80,eighty 25 80,"
for _ in $(seq 6); do want+="forty 16 40,eighty 25 80,"; done
expect_eq "$(tr '\n' , <"$QEL_SCRATCH/sizes")" "$want" "each program's terminal size at its start"

if ((failures)); then
  echo "unruly_programs: $failures checks failed"
  exit 1
fi
echo "unruly_programs: all checks passed"
