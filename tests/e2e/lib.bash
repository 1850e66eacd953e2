# What every end-to-end script starts with: strict mode, an empty scratch
# folder of its own, and checks that count failures instead of stopping, so
# one run reports every broken promise.
set -euo pipefail
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
rm -rf "$QEL_SCRATCH"
mkdir -p "$QEL_SCRATCH"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: got [$1], want [$2]"; }

# ---- List files, written field by field ----

# A text field: the text, then zeros up to its size.
field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
# The header of a list of COUNT applications: the magic, the count, and the
# record table's zeros.
list_header() {
  field QEL240 10
  printf "\\x$(printf %02x $(($1 % 256)))\\x$(printf %02x $(($1 / 256)))"
  head -c 480 /dev/zero
}
# One application: name, path, command tail, an empty help text, the eight
# option bytes as printf escapes (help, zoom, mono, dither, invert, pause,
# ask, serial port), and no icon.
app() {
  field "$1" 20; field "$2" 40; field "$3" 40; field '' 100
  printf "$4"'\x00'; head -c 200 /dev/zero
}

# ---- Running qelrun on a key script ----

# Gives qelrun the key names, one a line, with the service log emptied first
# when there is one; its output goes to $QEL_SCRATCH/out and err. Checks its
# exit status and, when one is given, a message on its standard error or
# output (which copies what the programs wrote on its terminal).
run_ends() {
  local name=$1 want_status=$2 want_message=$3 status=0
  shift 3
  if [[ -n "${QEL_SERVICE_LOG:-}" ]]; then : >"$QEL_SERVICE_LOG"; fi
  printf '%s\n' "$@" | timeout 120 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
    status=$?
  expect_eq "$status" "$want_status" "$name: loader status ($(head -c 300 "$QEL_SCRATCH/err"))"
  if [[ -n "$want_message" ]]; then
    cat "$QEL_SCRATCH/err" "$QEL_SCRATCH/out" | grep -qF "$want_message" ||
      fail "$name: no \"$want_message\" on standard error or output"
  fi
}
# The same for a run that must end with a quit.
run() { run_ends "keys $*" 0 "" "$@"; }

# ---- Ending what a test started ----

# Every process below PID, as far as each one's children are listed.
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
# Ends PID and everything it started, by process group: qelrun's programs
# run in sessions of their own on its terminal, so the group PID leads
# would leave them behind. The script's own group is spared.
end_tree() {
  local pids own group
  [[ -n "${1:-}" ]] || return 0
  pids="$1 $(descendants "$1")"
  own=$(ps -o pgid= -p $$ | tr -d ' ')
  for group in $(for pid in $pids; do ps -o pgid= -p "$pid"; done | sort -u); do
    [[ "$group" == "$own" ]] || kill -KILL -- "-$group" 2>/dev/null || true
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null || true
}

# The palmtop's command interpreter as the demo has it: a two-line script
# that hands its command line to qelcmd. Takes the palmtop root.
command_com() {
  mkdir -p "$1/d/dos"
  printf '#!/bin/sh\nexec "$QEL_BIN/qelcmd" "$@"\n' >"$1/d/dos/command.com"
  chmod +x "$1/d/dos/command.com"
}
