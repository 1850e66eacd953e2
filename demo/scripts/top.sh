#!/bin/sh
# A demo application: the PC's busiest processes with top, laid out for the
# palmtop's 64 x 18 text screen; q returns to QEL.
if command -v top >/dev/null 2>&1; then
  exec top
fi
echo "top is not installed on this PC (Debian: apt-get install procps)."
printf 'Press Enter to return to QEL...'
read -r _
