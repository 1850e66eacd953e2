#!/bin/sh
# A demo application: a shell on the palmtop's 80 x 25 text screen, in the
# application's own folder; "exit" returns to QEL.
echo "A shell on the palmtop. Type exit to return to QEL."
PS1='palmtop$ '
export PS1
if command -v bash >/dev/null 2>&1; then
  exec bash --noprofile --norc -i
fi
exec sh -i
