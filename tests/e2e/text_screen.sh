#!/bin/bash
# The loader's text screen, headless: an application runs on the loader's
# pseudo-terminal in its zoom's geometry (40 x 16 cells of 16 x 12, 64 x 18
# of 10 x 11, 80 x 25 of 8 x 8), its text shows from the screen's top-left
# corner in "!snap", typed keys reach it as a terminal sends them, inverse
# video shows inverted, and its output also reaches the loader's standard
# output.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/c/apps" "$root/d/dos"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless QEL_SCRATCH

command_com "$root"
# Greets with its argument, says how large its terminal is, and keeps the
# line it reads.
cat >"$root/c/apps/hello.bat" <<'SCRIPT'
#!/bin/sh
stty size >"$QEL_SCRATCH/size.$1"
echo "Hello $1"
printf 'Name? '
read -r name
echo "$1 read [$name]" >>"$QEL_SCRATCH/typed"
SCRIPT
chmod +x "$root/d/dos/command.com" "$root/c/apps/hello.bat"

# The list: one application a zoom. Options: help, zoom, mono, dither,
# invert, pause, ask for arguments, serial port; then hasIcon.
hello() { app "$1" 'c:\apps\hello.bat' "$2" "$3"; }
{
  list_header 3
  hello 'Forty' 'forty' '\x00LCDPRE\x00'
  hello 'Sixty' 'sixty' '\x00MCDNRE\x00'
  hello 'Eighty' 'eighty' '\x00SCFPRE\x00'
} >"$root/c/_dat/applst.dat"

# The mean brightness (0 black .. 1 white) of a box of a snapshot.
mean() { convert "$1" -crop "$2x$3+$4+$5" +repage -format '%[fx:mean]' info:; }
# A box with ink and paper, all paper, all ink.
mixed() { awk -v m="$1" 'BEGIN { exit !(m > 0 && m < 1) }'; }
check_cells() {
  local snap=$1 name=$2 width=$3 height=$4 text_cells=$5 inverse=$6
  local blank=1 ink=0
  ((inverse)) && blank=0 ink=1
  local last=$((text_cells - 1))
  mixed "$(mean "$snap" "$width" "$height" 0 0)" || fail "$name: no letter in the first cell"
  mixed "$(mean "$snap" "$width" "$height" $((last * width)) 0)" ||
    fail "$name: no letter in cell $last of the first row"
  expect_eq "$(mean "$snap" "$width" "$height" $((5 * width)) 0)" "$blank" \
    "$name: the blank after \"Hello\""
  expect_eq "$(mean "$snap" $((640 - text_cells * width)) "$height" $((text_cells * width)) 0)" \
    "$blank" "$name: the rest of the first row"
  mixed "$(mean "$snap" "$width" "$height" 0 "$height")" || fail "$name: no prompt on the second row"
  [[ "$ink" == 0 ]] || expect_eq "$(mean "$snap" 640 $((200 - 2 * height - 8)) 0 $((2 * height + 8)))" \
    0 "$name: inverse video leaves no paper below the text"
}

snaps="$QEL_SCRATCH/snaps"
mkdir -p "$snaps"
status=0
printf '%s\n' Enter "!snap $snaps/forty.png" 'type:Ann Lee' Enter \
  Right Enter "!snap $snaps/sixty.png" 'type:Bo' Enter \
  Right Enter "!snap $snaps/eighty.png" Left Enter Esc |
  timeout 60 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 0 "loader exit code ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(cat "$QEL_SCRATCH/size.forty" "$QEL_SCRATCH/size.sixty" "$QEL_SCRATCH/size.eighty" |
  tr '\n' ,)" "16 40,18 64,25 80," "terminal sizes (rows columns) at the start"
expect_eq "$(cat "$QEL_SCRATCH/typed")" \
  "$(printf 'forty read [Ann Lee]\nsixty read [Bo]\neighty read [\x1b[D]')" \
  "typed lines; Left as the terminal's cursor key"
check_cells "$snaps/forty.png" "40 x 16" 16 12 11 0
check_cells "$snaps/sixty.png" "64 x 18, inverse" 10 11 11 1
check_cells "$snaps/eighty.png" "80 x 25" 8 8 12 0
grep -q '^Hello forty$' "$QEL_SCRATCH/out" || fail "the application's output on standard output"
grep -q $'\r' "$QEL_SCRATCH/out" && fail "carriage returns of the terminal's line ends in the copy"

if ((failures)); then
  echo "text_screen: $failures checks failed"
  exit 1
fi
echo "text_screen: all checks passed"
