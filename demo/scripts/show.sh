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
# port options), as the simulated palmtop keeps it, said in words.
ini="${QEL_ROOT:-}/palmtop.ini"
if [ -n "${QEL_ROOT:-}" ] && [ -r "$ini" ]; then
  value() { sed -n "s/^$1=//p" "$ini" | tail -n 1; }
  zoom=$(value zoom)
  bits=$(value display_bits)
  serial=$(value serial_port)
  case "${zoom:-03}" in
    03) zoom="80 × 25" ;;
    81) zoom="64 × 18" ;;
    85) zoom="40 × 16" ;;
    *) zoom="number ${zoom}h" ;;
  esac
  # Display register: bit 0 inverse video, bit 1 clear for shading; a value
  # that is not hex reads as the default, as the palmtop reads it.
  case "$bits" in
    [0-9a-fA-F] | [0-9a-fA-F][0-9a-fA-F]) bits=$((0x$bits)) ;;
    *) bits=2 ;;
  esac
  inverse=off shading=off port=off
  [ $((bits & 1)) -ne 0 ] && inverse=on
  [ $((bits & 2)) -eq 0 ] && shading=on
  [ "${serial:-0}" = 1 ] && port=on
  echo "The palmtop: zoom $zoom, inverse video $inverse, shading $shading, serial port $port"
fi
if [ -t 0 ]; then
  printf 'Press Enter to return to QEL...'
  read -r _
fi
