#!/bin/bash
# qel headless on a scratch palmtop root, driven by key scripts on standard
# input: a bad token stops it with 99 and names the line, qel leaves the
# lines after its quit unread, "!snap" writes a PNG, and unusable settings
# stop it with 99 naming the variable.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
mkdir -p "$QEL_SCRATCH/root/c/_dat" "$QEL_SCRATCH/root/d"
export QEL_ROOT="$QEL_SCRATCH/root" QEL_DISPLAY=headless
unset QEL_CLOCK QEL_SERVICE_LOG

# 1. A bad token: exit 99, one line naming the line number and the text.
status=0
printf 'Right\n# fine\nAlt+Q+\nEsc\n' | timeout 30 "$QEL_BIN/qel" '~qelrun' \
  >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 99 "bad token exit code"
grep -q 'line 3.*Alt+Q+' "$QEL_SCRATCH/err" || fail "bad token message: $(cat "$QEL_SCRATCH/err")"

# 2. Esc quits; what follows stays on standard input for the next program.
status=0
rest=$(printf 'Esc\nfor the next one\n' | {
  timeout 30 "$QEL_BIN/qel" '~qelrun' >/dev/null 2>&1 || status=$?
  cat
})
expect_eq "$rest" "for the next one" "lines after the quit"

# 3. A snapshot of the screen, and the end of input read as Esc.
status=0
printf '!snap %s\n' "$QEL_SCRATCH/screen.png" | timeout 30 "$QEL_BIN/qel" '~qelrun' \
  >/dev/null 2>&1 || status=$?
expect_eq "$status" 99 "quit at the end of input"
[[ "$(head -c 8 "$QEL_SCRATCH/screen.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
  fail "snapshot is no PNG"

# 4. Unusable settings: 99 and one line naming the variable and the value.
for setting in QEL_DISPLAY=vga 'QEL_CLOCK=2024-13-01 10:00' "QEL_ROOT=$QEL_SCRATCH/nowhere"; do
  status=0
  env "$setting" "$QEL_BIN/qel" '~qelrun' </dev/null >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status" 99 "$setting: exit code"
  expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "$setting: one line"
  grep -qF "$setting" "$QEL_SCRATCH/err" || fail "$setting: message $(cat "$QEL_SCRATCH/err")"
done

if ((failures)); then
  echo "key_script: $failures checks failed"
  exit 1
fi
echo "key_script: all checks passed"
