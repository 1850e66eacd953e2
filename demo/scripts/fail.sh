#!/bin/sh
# A demo application that fails: QEL starts again whatever the exit code.
# Like the others it waits for Enter on a terminal, so its line can be read.
echo
echo "This is $(basename "$0"): it ends with exit code 3."
if [ -t 0 ]; then
  printf 'Press Enter to return to QEL...'
  read -r _
fi
exit 3
