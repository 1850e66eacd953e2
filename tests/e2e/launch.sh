#!/bin/bash
# Launching under qelrun: Enter runs an application through the palmtop's
# command interpreter (a script that hands over to qelcmd) with its arguments
# in its own directory, the palmtop is set up in the documented order, the
# settings file records the launch (but not a launch by letter), and QEL
# comes back on the same selection. Without the interpreter QEL stops with 99
# and the loader with 1.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SOURCE:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/c/apps/show" "$root/d/dos"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY
export QEL_ROOT="$root" QEL_DISPLAY=headless QEL_SERVICE_LOG="$QEL_SCRATCH/services.log"
export QEL_SCRATCH
settings_line() { tr -d '\r' <"$1" | sed -n "$2p"; }

# The interpreter: the demo palmtop's two-line script.
command_com "$root"
# Show: the demo application that prints what it got and where it runs.
cp "$QEL_SOURCE/demo/scripts/show.sh" "$root/c/apps/show/show.bat"
# Capture: keeps the settings file as it stood while the application ran.
cat >"$root/c/apps/capture.bat" <<'SCRIPT'
#!/bin/sh
cp "$QEL_ROOT/c/_dat/applst.env" "$QEL_SCRATCH/env.at.launch"
echo "capture got [$*] in $(pwd)" >>"$QEL_SCRATCH/apps.log"
echo "${QEL_QUIT_FD:-none}" >>"$QEL_SCRATCH/quit_fd.seen"
SCRIPT
chmod +x "$root/d/dos/command.com" "$root/c/apps/show/show.bat" "$root/c/apps/capture.bat"

# The list, field by field. Options: help, zoom, mono, dither, invert, pause,
# ask for arguments, serial port; then has_icon.
{
  list_header 2
  app '&Show' 'c:\apps\show\show.bat' 'one two' '\x00LBDNRE\x01'
  app '&Capture' 'c:\apps\capture.bat' 'enter' '\x00MCFPWE\x00'
} >"$root/c/_dat/applst.dat"

# 1. Enter on Show and Enter for it (on the loader's terminal it waits for
# one), then Right and Enter on Capture, a key for its pause; Enter again runs
# Capture again (QEL came back on it), a key, Esc.
run Enter Enter Right Enter x Enter x Esc
grep -q '^It got 2 argument(s): one two$' "$QEL_SCRATCH/out" || fail "Show did not get its tail"
grep -q "^It runs in $root/c/apps/show\$" "$QEL_SCRATCH/out" || fail "Show ran elsewhere"
expect_eq "$(sort -u "$QEL_SCRATCH/apps.log")" "capture got [enter] in $root/c/apps" "Capture's runs"
expect_eq "$(wc -l <"$QEL_SCRATCH/apps.log")" 2 "Capture ran twice: QEL came back on it"
expect_eq "$(sort -u "$QEL_SCRATCH/quit_fd.seen")" none "an application sees the loader's quit channel"
env="$QEL_SCRATCH/env.at.launch"
expect_eq "$(settings_line "$env" 6),$(settings_line "$env" 7)" "1,0" "selection, first_visible at launch"
expect_eq "$(settings_line "$env" 8),$(settings_line "$env" 9),$(settings_line "$env" 13)" "1,1,0" \
  "skip_top_card, pause_on_return, fresh_start at launch"
expect_eq "$(grep -c 'Press any key to return to QEL...' "$QEL_SCRATCH/out")" 2 \
  "a pause prompt after each of Capture's runs, none after Show"
expect_eq "$(grep -m1 -A7 '^service61 6160$' "$QEL_SCRATCH/services.log" | tr '\n' ,)" \
  "service61 6160,graphics_close,serial_port 0,serial_port 1,text_mode,zoom_set 85,display_bits 02 00,display_bits 00 01," \
  "Show's launch sequence"
# Closing the graphics screen is no Text mode service: that comes once, for
# Show's black-and-white option, never for Capture's colour nor at the quit.
expect_eq "$(grep -c '^text_mode$' "$QEL_SCRATCH/services.log")" 1 "Text mode services in the run"
expect_eq "$(grep -c '^graphics_close$' "$QEL_SCRATCH/services.log")" 4 \
  "graphics closes: three launches and the quit"
expect_eq "$(grep -A1 '^service4e 1$' "$QEL_SCRATCH/services.log" | sed -n 2p)" "serial_port 0" \
  "the next start switches the serial port off"
expect_eq "$(settings_line "$root/c/_dat/applst.env" 6)" 1 "back on the same selection"
grep -q '^serial_port=0$' "$root/palmtop.ini" || fail "serial port left on"
grep -qx 'display_bits 01 00' "$QEL_SCRATCH/services.log" ||
  fail "the start after Show did not clear inverse video (keeping its dithered shading)"
grep -q '^display_bits=02$' "$root/palmtop.ini" || fail "display bits after Capture's launch"

# 2. A launch by letter writes no settings: Capture finds the file of the
# fresh start (no skip, no pause), and QEL comes back without a pause.
rm -f "$env"
run c Esc
expect_eq "$(settings_line "$env" 8),$(settings_line "$env" 9),$(settings_line "$env" 13)" "0,0,0" \
  "skip_top_card, pause_on_return, fresh_start at a letter launch"
grep -q 'Press any key' "$QEL_SCRATCH/out" && fail "a letter launch asked for a pause"
expect_eq "$(tail -1 "$QEL_SCRATCH/apps.log")" "capture got [enter] in $root/c/apps" "letter launch"

# F6 asks for new arguments; they replace the stored ones.
run Home F6 'type:alpha beta' F10 Enter Esc
grep -q '^It got 2 argument(s): alpha beta$' "$QEL_SCRATCH/out" || fail "Show did not get the new arguments"

# 3. With the TopCard on: a fresh start shows it (a key closes it); the start
# after a launch skips it, so the Right after Show's run reaches the grid and
# Enter then runs Capture.
mkdir -p "$root/d/_sys"
cp "$QEL_BIN/../demo/palmtop/d/_sys/topcard.pcx" "$root/d/_sys/topcard.pcx"
printf 'OWNER: Ann\r\nTITLE: \r\nCOMPANY: \r\nICONS: a:\\\r\nTOPCARD: d:\\_sys\\topcard.pcx\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n' \
  >"$root/c/_dat/applst.env"
: >"$QEL_SCRATCH/apps.log"
run x Enter Enter Right Enter x Esc
expect_eq "$(grep -c '^It got 2 argument(s): one two$' "$QEL_SCRATCH/out")" 1 "Show ran once"
expect_eq "$(wc -l <"$QEL_SCRATCH/apps.log")" 1 "Capture ran after the resume without TopCard"
expect_eq "$(settings_line "$root/c/_dat/applst.env" 8)" 0 "skip_top_card after the quit"

# 4. No command interpreter (after a key for the TopCard): the fatal error and exit code 99.
rm "$root/d/dos/command.com"
status=0
printf 'x\nEnter\n' | timeout 60 "$QEL_BIN/qel" '~test' >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
  status=$?
expect_eq "$status" 99 "exit code without an interpreter"
expect_eq "$(cat "$QEL_SCRATCH/err")" "$(printf 'Fatal error: \a\nCould not load COMMAND.COM, QEL quits.\n')" \
  "fatal error line"
expect_eq "$(tail -1 "$QEL_SCRATCH/services.log")" "serial_port 0" "serial port off at the end"
# Under the loader that stop is no quit: qelrun ends with 1.
status=0
printf 'x\nEnter\n' | timeout 60 "$QEL_BIN/qelrun" >/dev/null 2>&1 || status=$?
expect_eq "$status" 1 "loader exit code without an interpreter"

if ((failures)); then
  echo "launch: $failures checks failed"
  exit 1
fi
echo "launch: all checks passed"
