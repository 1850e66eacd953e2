#!/bin/bash
# Asking a program for its usage: the text on standard output and status 0,
# with no palmtop needed (the root here does not exist). qelcnv takes DOS's
# "/?" only: "--help" could be a DOS file name and stays a path.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
export QEL_ROOT="$QEL_SCRATCH/nowhere"

# program|argument|first line of the usage
cases=(
  "qelrun|--help|usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]"
  "qelrun|-h|usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]"
  "qelcnv|/?|QEL Vr.2.4 APPLST.DAT file converter."
  "qelcmd|--help|usage: qelcmd /c PATH [ARGUMENTS...]"
  "qelcmd|/?|usage: qelcmd /c PATH [ARGUMENTS...]"
)
for case in "${cases[@]}"; do
  IFS='|' read -r program argument first <<<"$case"
  status=0
  timeout 30 "$QEL_BIN/$program" "$argument" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" </dev/null ||
    status=$?
  expect_eq "$status" 0 "$program $argument: status"
  expect_eq "$(head -1 "$QEL_SCRATCH/out")" "$first" "$program $argument: usage"
  expect_eq "$(cat "$QEL_SCRATCH/err")" "" "$program $argument: standard error"
done
grep -q '^exit status: 0 QEL quit, 1 QEL stopped' < <("$QEL_BIN/qelrun" --help) ||
  fail "qelrun's usage does not give its exit statuses"

# "--help" is a list file to qelcnv: not found, so nothing converted.
mkdir -p "$QEL_ROOT/c"
status=0
"$QEL_BIN/qelcnv" --help >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 254 "qelcnv --help is a path"

# A wrong option is still a usage error, on standard error.
status=0
"$QEL_BIN/qelrun" --bogus >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 2 "qelrun --bogus: status"
expect_eq "$(cat "$QEL_SCRATCH/out")" "" "qelrun --bogus: standard output"

if ((failures)); then
  echo "usage: $failures checks failed"
  exit 1
fi
echo "usage: all checks passed"
