#!/bin/bash
# Asking a program for its usage: the text on standard output and status 0,
# with no palmtop needed (the root here does not exist) and nothing written
# (the root is still missing after it, the home folder still empty). "/?"
# asks as on DOS.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}" "${QEL_SOURCE:?}"
export QEL_ROOT="$QEL_SCRATCH/nowhere"
export HOME="$QEL_SCRATCH/home"
mkdir -p "$HOME"

# program|argument|first line of the usage
cases=(
  "qelrun|--help|usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]"
  "qelrun|-h|usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]"
  "qelrun|/?|usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]"
  "qel-demo|--help|usage: qel-demo [--fresh] [--headless] [--scale N] [LIST-FILE]"
  "qel-demo|-h|usage: qel-demo [--fresh] [--headless] [--scale N] [LIST-FILE]"
  "qel-demo|/?|usage: qel-demo [--fresh] [--headless] [--scale N] [LIST-FILE]"
  "qelcnv|/?|QEL Vr.2.4 APPLST.DAT file converter."
  "qelcnv|--help|QEL Vr.2.4 APPLST.DAT file converter."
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
  [[ ! -e "$QEL_ROOT" ]] || fail "$program $argument made the palmtop root"
  expect_eq "$(ls -A "$HOME")" "" "$program $argument: the home folder"
done
grep -q -- '--fresh' < <(QEL_ROOT="$QEL_SCRATCH/nowhere" "$QEL_BIN/qel-demo" --help) ||
  fail "qel-demo's usage does not give --fresh"
grep -q -- '--fresh --headless < .*tour.keys' < <("$QEL_BIN/qel-demo" --help) ||
  fail "qel-demo's usage does not show the tour with --fresh"
grep -q '^exit status: 0 QEL quit, 1 QEL stopped' < <("$QEL_BIN/qelrun" --help) ||
  fail "qelrun's usage does not give its exit statuses"

# qel started by hand says how to start it, and its manual page quotes that line.
qel_says="$("$QEL_BIN/qel" </dev/null | sed -n 2p)"
expect_eq "$qel_says" '!QEL: Must run QELRUN.EXE to start QEL...' "qel without the marker"
man_says="$(grep -F '!QEL:' "$QEL_SOURCE/docs/man/qel.1" | sed -e 's/^[^"]*"//' -e 's/".*$//' -e 's/\\%//g')"
expect_eq "$man_says" "$qel_says" "qel.1 on qel without the marker"

# qelcnv's usage line is its banner's, as the converter gives it.
expect_eq "$("$QEL_BIN/qelcnv" --help | sed -n 2p)" "Usage: qelcnv <dat-file>" "qelcnv --help: usage line"

# A wrong option is still a usage error, on standard error: first a line
# that names what was wrong, then the usage.
# arguments|first line of standard error
wrong=(
  "--bogus|qelrun: unknown option --bogus"
  "--scale 9|qelrun: --scale 9: the scale is a whole number 1 to 8"
  "--scale=0|qelrun: --scale 0: the scale is a whole number 1 to 8"
  "--scale|qelrun: --scale needs a value"
  "--root|qelrun: --root needs a value"
  "a.dat b.dat|qelrun: one list file only, not both a.dat and b.dat"
)
for case in "${wrong[@]}"; do
  IFS='|' read -r arguments first <<<"$case"
  status=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "$QEL_BIN/qelrun" $arguments >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" </dev/null || status=$?
  expect_eq "$status" 2 "qelrun $arguments: status"
  expect_eq "$(cat "$QEL_SCRATCH/out")" "" "qelrun $arguments: standard output"
  expect_eq "$(head -1 "$QEL_SCRATCH/err")" "$first" "qelrun $arguments: the line on what was wrong"
  expect_eq "$(sed -n 2p "$QEL_SCRATCH/err")" \
    "usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]" "qelrun $arguments: usage"
done

if ((failures)); then
  echo "usage: $failures checks failed"
  exit 1
fi
echo "usage: all checks passed"
