#!/bin/bash
# qelrun with a stand-in for qel beside it: the restart loop until 99, the
# settings it exports, the key script's keys reaching each run on its
# terminal, the guard against a qel that keeps dying by a signal, and a
# missing qel.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
mkdir -p "$QEL_SCRATCH/bin" "$QEL_SCRATCH/root/c"
cp "$QEL_BIN/qelrun" "$QEL_SCRATCH/bin/"
unset QEL_ROOT QEL_DISPLAY QEL_CLOCK QEL_SERVICE_LOG

# The stand-in: each run logs what it got, reads one line from its terminal,
# and ends as the next word of $QEL_SCRATCH/plan says: an exit code, "quit"
# (99 after telling the loader through QEL_QUIT_FD, as qel does at a quit),
# or "kill" to die by a signal.
cat >"$QEL_SCRATCH/bin/qel" <<'SCRIPT'
#!/bin/bash
scratch="$(dirname "$0")/.."
run=$(($(cat "$scratch/count" 2>/dev/null || echo 0) + 1))
echo "$run" >"$scratch/count"
line=""
read -r line || true
echo "$run|$*|$QEL_BIN|$QEL_ROOT|${QEL_DISPLAY:-}|$line|$(pwd)" >>"$scratch/runs"
step=$(cut -d' ' -f"$run" "$scratch/plan")
if [[ "$step" == kill ]]; then kill -9 $$; fi
if [[ "$step" == quit ]]; then printf Q >&"$QEL_QUIT_FD"; exit 99; fi
if [[ "$step" == quit0 ]]; then printf Q >&"$QEL_QUIT_FD"; exit 0; fi
exit "${step:-99}"
SCRIPT
chmod +x "$QEL_SCRATCH/bin/qel"
start() {
  rm -f "$QEL_SCRATCH/count" "$QEL_SCRATCH/runs"
  echo "$1" >"$QEL_SCRATCH/plan"
}

# 1. Restarts after every exit code but 99, then ends with 0 after a quit.
start "0 3 1 quit"
status=0
(cd "$QEL_SCRATCH" && printf 'type:a\nEnter\ntype:b\nEnter\nc\nEnter\nd\nEnter\ne\nEnter\n' |
  timeout 30 bin/qelrun --root root --headless 'c:\_dat\my.dat') || status=$?
expect_eq "$status" 0 "loader exit code"
expect_eq "$(cat "$QEL_SCRATCH/count")" 4 "number of runs"
expect_eq "$(head -1 "$QEL_SCRATCH/runs")" \
  "1|~qelrun c:\\_dat\\my.dat|$QEL_SCRATCH/bin|$QEL_SCRATCH/root|headless|a|$QEL_SCRATCH" \
  "first run's arguments and settings"
expect_eq "$(cut -d'|' -f6 "$QEL_SCRATCH/runs" | tr -d '\n')" abcd "each run reads its typed line"

# 2. Without options: no list file, the root from QEL_ROOT, the display
# left alone; a window that cannot be had stops the loader before any run.
start "quit"
status=0
(cd "$QEL_SCRATCH" && QEL_ROOT=root QEL_DISPLAY=headless timeout 30 bin/qelrun </dev/null) ||
  status=$?
expect_eq "$status" 0 "plain loader exit code"
expect_eq "$(cut -d'|' -f2-5 "$QEL_SCRATCH/runs")" "~qelrun|$QEL_SCRATCH/bin|$QEL_SCRATCH/root|headless" \
  "plain run"
start "99"
status=0
(cd "$QEL_SCRATCH" && env -u DISPLAY -u WAYLAND_DISPLAY QEL_ROOT=root QEL_DISPLAY=sdl \
  timeout 30 bin/qelrun </dev/null 2>"$QEL_SCRATCH/err") || status=$?
expect_eq "$status" 99 "loader exit code without a window"
grep -q '^qelrun: QEL_DISPLAY=sdl: no window' "$QEL_SCRATCH/err" || fail "no-window message"
[[ -e "$QEL_SCRATCH/runs" ]] && fail "qel ran without its window"

# 3. Three deaths by a signal in a row: a clear stop instead of a spin.
start "kill kill kill kill kill"
status=0
timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/root" </dev/null 2>"$QEL_SCRATCH/err" ||
  status=$?
[[ "$status" != 0 && "$status" != 124 ]] || fail "crash loop exit code $status"
expect_eq "$(cat "$QEL_SCRATCH/count")" 3 "runs before the stop"
expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "one line of message"
grep -q 'signal 9.*three times in a row' "$QEL_SCRATCH/err" || fail "crash loop message"

# 4. Deaths with normal ends between them keep the loop going.
start "kill 0 kill 2 kill kill 0 quit"
status=0
timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/root" </dev/null || status=$?
expect_eq "$status" 0 "broken-up crashes exit code"
expect_eq "$(cat "$QEL_SCRATCH/count")" 8 "broken-up crashes runs"

# 5. 99 without the quit report is a fatal stop of QEL: the loader stops
# with 1. A report from an earlier run does not count for a later one.
for plan in "99" "0 99" "quit0 99"; do
  start "$plan"
  status=0
  timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/root" </dev/null || status=$?
  expect_eq "$status" 1 "fatal stop exit code ($plan)"
done

# 5b. A key script with a bad line: as a regular file it is checked whole
# first, so the run stops naming the line before qel ever starts; through a
# pipe, fed as it comes, the lines before the bad one are given first.
printf 'type:a\nEnter\n# a comment\n\ntype:b\nEnter\nEntr\nEsc\n' >"$QEL_SCRATCH/bad.keys"
start "0 0 quit"
status=0
timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/root" --headless \
  <"$QEL_SCRATCH/bad.keys" >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 1 "a key file with a bad line: exit code"
expect_eq "$(cat "$QEL_SCRATCH/err")" \
  'qelrun: key script line 7: not a key: "Entr" (nothing was done)' "a key file's bad line"
[[ ! -e "$QEL_SCRATCH/count" ]] || fail "qel ran $(cat "$QEL_SCRATCH/count") times before the bad line"
start "0 0 quit"
status=0
timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/root" --headless \
  < <(cat "$QEL_SCRATCH/bad.keys") >/dev/null 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 1 "a piped script with a bad line: exit code"
grep -q 'key script line 7: not a key: "Entr"$' "$QEL_SCRATCH/err" ||
  fail "a piped script's bad line: $(cat "$QEL_SCRATCH/err")"
# The second run may be hung up before it logs its line: the first one's
# shows that the lines before the bad one were given.
expect_eq "$(head -1 "$QEL_SCRATCH/runs" | cut -d'|' -f6)" a "a piped script's lines before the bad one"

# 6. An unusable root stops at once with 99; a missing qel stops with a message.
status=0
timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/nowhere" 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 99 "missing root exit code"
grep -q "QEL_ROOT=$QEL_SCRATCH/nowhere" "$QEL_SCRATCH/err" || fail "missing root message"
rm "$QEL_SCRATCH/bin/qel"
status=0
timeout 30 "$QEL_SCRATCH/bin/qelrun" --root "$QEL_SCRATCH/root" 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 1 "missing qel exit code"
grep -q "cannot start $QEL_SCRATCH/bin/qel" "$QEL_SCRATCH/err" || fail "missing qel message"
status=0
"$QEL_SCRATCH/bin/qelrun" --bogus 2>"$QEL_SCRATCH/err" || status=$?
expect_eq "$status" 2 "bad option exit code"
grep -q '^usage: qelrun' "$QEL_SCRATCH/err" || fail "bad option message"

if ((failures)); then
  echo "qelrun: $failures checks failed"
  exit 1
fi
echo "qelrun: all checks passed"
