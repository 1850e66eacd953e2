#!/bin/sh
# A demo application: shows what the launcher handed it, and on a terminal
# waits for Enter so that there is time to read it.
echo
echo "This is $(basename "$0") on the demo palmtop."
if [ $# -eq 0 ]; then
  echo "It got no arguments."
else
  echo "It got $# argument(s): $*"
fi
echo "It runs in $(pwd)"
# What the launch set up on the palmtop for it (its zoom, display and serial
# port options), as the simulated palmtop keeps it.
ini="${QEL_ROOT:-}/palmtop.ini"
if [ -n "${QEL_ROOT:-}" ] && [ -r "$ini" ]; then
  echo "The palmtop: $(grep -E '^(zoom|display_bits|serial_port)=' "$ini" | tr '\n' ' ')"
fi
if [ -t 0 ]; then
  printf 'Press Enter to return to QEL...'
  read -r _
fi
