#!/bin/bash
# qel killed (SIGKILL) at random moments of a sort and save of a full list,
# many times over: the list file is always the old list or the sorted one,
# whole, and the settings file is missing or all of its 13 lines, never a
# torn file. The moments spread over a whole run measured first, so kills
# fall before, during and after the saves.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/d"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless
dat="$root/c/_dat"
kills=${QEL_KILL_RUNS:-300}

# 120 applications named in descending order, so the sort moves every one.
field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
{
  field QEL240 10; printf '\x78\x00'; head -c 480 /dev/zero
  for ((i = 120; i > 0; i--)); do
    field "App $(printf %03d $i)" 20; field 'c:\apps\x.bat' 40; field '' 40; field '' 100
    head -c 209 /dev/zero
  done
} >"$QEL_SCRATCH/old.dat"
expect_eq "$(stat -c %s "$QEL_SCRATCH/old.dat")" 49572 "full list size"

# Ctrl+P sorts, F3 says yes, Esc quits.
printf '0x1910\nF3\nEsc\n' >"$QEL_SCRATCH/keys"
start_run() {
  rm -f "$dat/applst.env"
  cp "$QEL_SCRATCH/old.dat" "$dat/applst.dat"
  "$QEL_BIN/qel" '~e2e' <"$QEL_SCRATCH/keys" >/dev/null 2>&1 &
  pid=$!
}

# The whole run, unkilled: the sorted list and the time a run takes.
started=$(date +%s%N)
start_run
wait "$pid" || true
run_ms=$((($(date +%s%N) - started) / 1000000))
cp "$dat/applst.dat" "$QEL_SCRATCH/new.dat"
cmp -s "$QEL_SCRATCH/new.dat" "$QEL_SCRATCH/old.dat" && fail "the sort changed nothing"
expect_eq "$(tail -c +493 "$QEL_SCRATCH/new.dat" | head -c 7)" "App 001" "first after the sort"

settings_whole() {
  [[ ! -e "$dat/applst.env" ]] && return 0
  [[ $(tr -cd '\n' <"$dat/applst.env" | wc -c) == 13 &&
    $(grep -c $'\r$' "$dat/applst.env") == 13 ]]
}

old=0 new=0 torn=0
for ((k = 0; k < kills; k++)); do
  delay_ms=$((RANDOM * RANDOM % (run_ms * 6 / 5 + 1)))
  start_run
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if cmp -s "$dat/applst.dat" "$QEL_SCRATCH/old.dat"; then
    old=$((old + 1))
  elif cmp -s "$dat/applst.dat" "$QEL_SCRATCH/new.dat"; then
    new=$((new + 1))
  else
    torn=$((torn + 1))
    fail "kill $k after ${delay_ms} ms: the list is neither the old one nor the sorted one"
  fi
  settings_whole || fail "kill $k after ${delay_ms} ms: a torn settings file"
done
echo "$kills kills over runs of $run_ms ms: old list $old, sorted list $new, torn $torn"
((old > 0 && new > 0)) || fail "the kills did not fall on both sides of the save"

# Whatever a kill left behind, the next start reads the list and saves again.
start_run
wait "$pid" || true
cmp -s "$dat/applst.dat" "$QEL_SCRATCH/new.dat" || fail "a run after the kills did not sort and save"
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "kill during save: all checks passed"
