#!/bin/bash
# A demo application: a clock for the palmtop's 40 x 16 text screen, the
# time once a second; any key returns to QEL.
printf '\033[?25l'
trap 'printf "\033[?25h\n"' EXIT
while :; do
  printf '\033[H\033[2J\n  %s\n  %s\n\n\n           \033[1m%s\033[0m\n\n\n\n\n\n\n  Any key returns to QEL.' \
    "$(date '+%A')" "$(date '+%-d %B %Y')" "$(date '+%H:%M:%S')"
  [ -t 0 ] || break
  if read -r -s -n 1 -t 1; then break; fi
done
