#!/bin/sh
# A demo application: shows the text file it is given by its DOS path
# (c:\docs\todo.txt is $QEL_ROOT/c/docs/todo.txt), and on a terminal waits
# for Enter.
echo
echo "This is $(basename "$0") on the demo palmtop."
echo "It got $# argument(s): $*"
for file in "$@"; do
  drive=$(printf '%s' "$file" | cut -c1 | tr 'A-Z' 'a-z')
  rest=$(printf '%s' "$file" | cut -c3- | tr '\\' '/')
  host="${QEL_ROOT:-.}/$drive$rest"
  # The file selector gives names in capitals; the demo's files are in
  # lower case (the DOS part only: the palmtop root may hold capitals).
  [ -r "$host" ] || host="${QEL_ROOT:-.}/$drive$(printf '%s' "$rest" | tr 'A-Z' 'a-z')"
  if [ -r "$host" ]; then
    echo "--- $file"
    cat "$host"
  else
    echo "--- $file: no such file"
  fi
done
if [ -t 0 ]; then
  printf 'Press Enter to return to QEL...'
  read -r _
fi
