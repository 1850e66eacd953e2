#!/bin/bash
# qel killed (SIGKILL) inside the save of a sorted full list, at every step
# of it, many times over: the list file is always the old list or the sorted
# one, whole, and the settings file is missing or all of its 13 lines, never
# a torn file. The kills are aimed: a run traced once names every system
# call from the creation of the list's new file to the settings file's
# save (the list's writes and rename, the settings file's write), and each
# kill lands on one of them, before it happens, through strace's fault
# injection.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
command -v strace >/dev/null || { echo "FAIL: strace is missing (tools/packages.sh installs it)"; exit 1; }
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/d"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless
dat="$root/c/_dat"
kills=${QEL_KILL_RUNS:-300}
calls=openat,write,close,rename,renameat,renameat2,fsync,fdatasync,unlink,unlinkat

# 120 applications named in descending order, so the sort moves every one.
{
  list_header 120
  for ((i = 120; i > 0; i--)); do
    field "App $(printf %03d $i)" 20; field 'c:\apps\x.bat' 40; field '' 40; field '' 100
    head -c 209 /dev/zero
  done
} >"$QEL_SCRATCH/old.dat"
expect_eq "$(stat -c %s "$QEL_SCRATCH/old.dat")" 49572 "full list size"

# Ctrl+P sorts, F3 says yes, Esc quits. Every run starts from the same
# files, so that it makes the same calls in the same order.
printf '0x1910\nF3\nEsc\n' >"$QEL_SCRATCH/keys"
fresh_files() {
  rm -f "$dat/applst.env" "$dat"/*'$$$' "$root/palmtop.ini" "$root"/.palmtop.ini.*
  cp "$QEL_SCRATCH/old.dat" "$dat/applst.dat"
}
# qel under strace; its exit status (137 when a kill landed) in $status.
# The sanitizer build's leak check cannot run in a traced program and would
# turn every end into exit 1: it stays off here.
traced_run() {
  status=0
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -qq "$@" "$QEL_BIN/qel" '~e2e' <"$QEL_SCRATCH/keys" >/dev/null 2>&1 || status=$?
}
# The calls of a whole run from the creation of the list's new file to the
# settings file's save (its text written over the old one's, or its new file
# renamed into place), one a line, each as its name
# and its number among the calls of that name: "write:17". (The flushes
# after them come when a timer says.)
save_calls() {
  fresh_files
  traced_run -o "$QEL_SCRATCH/trace" -e trace="$calls"
  grep -E '^[a-z0-9_]+\(' "$QEL_SCRATCH/trace" |
    awk '{ name = $0; sub(/\(.*/, "", name); seen[name]++; print name ":" seen[name], $0 }' |
    sed -n '/QELSAVE/,/applst\.env\|"OWNER:/p' | cut -d' ' -f1
}

# The whole run, unkilled: the sorted list, and the calls to aim at; a
# second run makes the same ones.
save_calls >"$QEL_SCRATCH/points"
expect_eq "$status" 99 "the traced run's exit code"
cp "$dat/applst.dat" "$QEL_SCRATCH/new.dat"
cmp -s "$QEL_SCRATCH/new.dat" "$QEL_SCRATCH/old.dat" && fail "the sort changed nothing"
expect_eq "$(tail -c +493 "$QEL_SCRATCH/new.dat" | head -c 7)" "App 001" "first after the sort"
expect_eq "$(save_calls | tr '\n' ' ')" "$(tr '\n' ' ' <"$QEL_SCRATCH/points")" \
  "the calls of a second run"
mapfile -t points <"$QEL_SCRATCH/points"
((${#points[@]} > 121)) || fail "only ${#points[@]} calls in the save: $(tr '\n' ' ' <"$QEL_SCRATCH/points")"

settings_whole() {
  [[ ! -e "$dat/applst.env" ]] && return 0
  [[ $(tr -cd '\n' <"$dat/applst.env" | wc -c) == 13 &&
    $(grep -c $'\r$' "$dat/applst.env") == 13 ]]
}

# Every call in turn, round and round until the kills are spent.
old=0 new=0 torn=0
for ((k = 0; k < kills && ${#points[@]}; k++)); do
  point=${points[k % ${#points[@]}]}
  name=${point%%:*}
  fresh_files
  traced_run -o /dev/null -e trace="$name" -e inject="$name:signal=SIGKILL:when=${point#*:}"
  expect_eq "$status" 137 "kill $k at $point: qel's end"
  if cmp -s "$dat/applst.dat" "$QEL_SCRATCH/old.dat"; then
    old=$((old + 1))
  elif cmp -s "$dat/applst.dat" "$QEL_SCRATCH/new.dat"; then
    new=$((new + 1))
  else
    torn=$((torn + 1))
    fail "kill $k at $point: the list is neither the old one nor the sorted one"
  fi
  settings_whole || fail "kill $k at $point: a torn settings file"
done
echo "$kills kills at ${#points[@]} calls of the save: old list $old, sorted list $new, torn $torn"
((old > 0 && new > 0)) || fail "the kills did not fall on both sides of the list's rename"

# Whatever a kill left behind, the next start reads the list and saves again.
"$QEL_BIN/qel" '~e2e' <"$QEL_SCRATCH/keys" >/dev/null 2>&1 || true
cmp -s "$dat/applst.dat" "$QEL_SCRATCH/new.dat" || fail "a run after the kills did not sort and save"
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "kill during save: all checks passed"
