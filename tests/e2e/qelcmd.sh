#!/bin/bash
# qelcmd on a scratch palmtop root: runs a program found by the drive rules
# with its arguments split at blanks and ends with the program's exit code;
# a missing, unrunnable or out-of-root program is a bad command.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
mkdir -p "$QEL_SCRATCH/root/c/Apps" "$QEL_SCRATCH/root/d" "$QEL_SCRATCH/outside"
export QEL_ROOT="$QEL_SCRATCH/root"

cat >"$QEL_ROOT/c/Apps/Report.sh" <<'SCRIPT'
#!/bin/sh
pwd >"$REPORT"
for argument; do echo "[$argument]"; done >>"$REPORT"
exit 7
SCRIPT
chmod +x "$QEL_ROOT/c/Apps/Report.sh"
printf 'not a program\n' >"$QEL_ROOT/c/Apps/plain.txt"
printf '#!/bin/sh\necho escaped >"$REPORT"\n' >"$QEL_SCRATCH/outside/run.sh"
chmod +x "$QEL_SCRATCH/outside/run.sh"
ln -s "$QEL_SCRATCH/outside/run.sh" "$QEL_ROOT/c/Apps/link.sh"
export REPORT="$QEL_SCRATCH/report"

# 1. A DOS path in any case, arguments split at blanks, the program's exit code.
status=0
(cd "$QEL_ROOT/c/Apps" && "$QEL_BIN/qelcmd" /c 'C:\APPS\REPORT.SH' 'one  two' three) || status=$?
expect_eq "$status" 7 "exit code of the program"
expect_eq "$(cat "$REPORT")" "$QEL_ROOT/c/Apps"$'\n[one]\n[two]\n[three]' "directory and arguments"

# 2. A path from the current directory, which the host working directory gives.
rm -f "$REPORT"
status=0
(cd "$QEL_ROOT/c/Apps" && "$QEL_BIN/qelcmd" /C report.sh) || status=$?
expect_eq "$status" 7 "relative path exit code"
expect_eq "$(cat "$REPORT")" "$QEL_ROOT/c/Apps" "relative path, no arguments"

# 3. Programs that cannot run.
for path in 'c:\apps\missing.sh' 'c:\apps\plain.txt' 'c:\apps' 'e:\x.sh' \
            'c:\..\..\outside\run.sh' 'c:\apps\link.sh'; do
  rm -f "$REPORT"
  status=0
  "$QEL_BIN/qelcmd" /c "$path" 2>"$QEL_SCRATCH/err" >"$QEL_SCRATCH/out" || status=$?
  expect_eq "$status" 1 "$path: exit code"
  expect_eq "$(cat "$QEL_SCRATCH/err")" "Bad command or file name" "$path: message"
  [[ ! -e "$REPORT" ]] || fail "$path: something ran"
done

# 4. Without the switch: a usage line; an unusable root: its own message and 99.
status=0
"$QEL_BIN/qelcmd" 'c:\apps\report.sh' 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 1 "no /c exit code"
grep -q 'usage: qelcmd /c PATH' "$QEL_SCRATCH/err" || fail "no /c message"
# "/c" without a program, or with blanks only: what is missing, the usage, 1.
for blank in '' ' ' $'\t '; do
  status=0
  if [[ -z "$blank" ]]; then set -- /c; else set -- /c "$blank"; fi
  "$QEL_BIN/qelcmd" "$@" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status" 1 "/c [$blank]: exit code"
  expect_eq "$(head -2 "$QEL_SCRATCH/err")" \
    $'qelcmd: /c needs the path of a program to run\nusage: qelcmd /c PATH [ARGUMENTS...]' \
    "/c [$blank]: message"
  expect_eq "$(cat "$QEL_SCRATCH/out")" "" "/c [$blank]: standard output"
done
set --
status=0
QEL_ROOT="$QEL_SCRATCH/nowhere" "$QEL_BIN/qelcmd" /c 'c:\apps\report.sh' 2>"$QEL_SCRATCH/err" ||
  status=$?
expect_eq "$status" 99 "missing root exit code"
grep -q "QEL_ROOT=$QEL_SCRATCH/nowhere" "$QEL_SCRATCH/err" || fail "missing root message"

if ((failures)); then
  echo "qelcmd: $failures checks failed"
  exit 1
fi
echo "qelcmd: all checks passed"
