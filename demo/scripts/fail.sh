#!/bin/sh
# A demo application that fails: QEL starts again whatever the exit code.
echo
echo "This is $(basename "$0"): it ends with exit code 3."
exit 3
