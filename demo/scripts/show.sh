#!/bin/sh
# A demo application: shows what the launcher handed it and ends.
echo
echo "This is $(basename "$0") on the demo palmtop."
if [ $# -eq 0 ]; then
  echo "It got no arguments."
else
  echo "It got $# argument(s): $*"
fi
echo "It runs in $(pwd)"
