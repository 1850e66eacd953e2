#!/bin/bash
# What a hostile DOS program and a hostile palmtop folder try, and what
# holds: DOSBox runs in a sandbox that holds the drive folders and nothing
# else of the host (no network, no host devices, not the root's own files),
# entries that lead out of the drives are refused before DOSBox starts, a
# program DOSBox could not start is never reported as run, and the run's
# private folder goes however qelcmd ends. Without the sandbox (no bwrap,
# or none can be made) qelcmd says so and keeps every check it can make.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
tools="$QEL_BIN/../test-tools"
if [[ ! -f "$tools/dos/REPORT.COM" || ! -f "$tools/dos/SERIAL.COM" ]]; then
  echo "SKIP: no DOS test programs (nasm was missing when the build ran)"
  exit 77
fi
if ! command -v dosbox >/dev/null; then
  echo "SKIP: dosbox is not installed"
  exit 77
fi
dosbox=$(command -v dosbox)
timeout=$(command -v timeout)  # found while PATH is whole
root="$QEL_SCRATCH/root"
outside="$QEL_SCRATCH/outside"
mkdir -p "$root/c/apps" "$root/d" "$root/zz" "$outside" "$QEL_SCRATCH/tmp"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless TMPDIR="$QEL_SCRATCH/tmp"
cp "$tools/dos/REPORT.COM" "$tools/dos/SERIAL.COM" "$root/c/apps/"
# Words no DOS message holds, so that a copy of the file is told from a
# complaint that names it.
words="outside words 7d1f"
echo "$words" >"$outside/secret.txt"
printf '[autoexec]\necho user\n' >"$root/dosbox.conf"
user_conf=$(cat "$root/dosbox.conf")
report="$root/c/REPORT.TXT"
err() { cat "$QEL_SCRATCH/err"; }
batch() {  # a DOS batch file under c/apps: its name, then its lines
  local name="$1"
  shift
  printf '%s\r\n' '@echo off' "$@" >"$root/c/apps/$name"
}
# The DOS path and its arguments, run from C:\ with a limit on its time
# (and with run_path as PATH, when set).
qelcmd() {
  rm -f "$report"
  status=0
  (cd "$root/c" && PATH="${run_path:-$PATH}" "$timeout" -k 10 120 "$QEL_BIN/qelcmd" /c "$@") \
    >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
    status=$?
}
# Polls until a command succeeds, for about thirty seconds on a busy machine.
wait_until() {
  local what="$1"
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  fail "waited in vain: $what"
  return 1
}
found() { [[ -n "$(find "$1" -maxdepth 1 -iname "$2" 2>/dev/null)" ]]; }
# The processes whose command line names a path (bwrap's and DOSBox's name
# the run folder), by id.
processes_naming() { pgrep -a -f -- "$1" | tee "$QEL_SCRATCH/processes" || true; }
none_naming() { [[ -z "$(processes_naming "$1")" ]]; }
# Two busy loops beside the test: processes that meet must not depend on
# being scheduled promptly.
busy=()
load_on() { for _ in 1 2; do (while :; do :; done) & busy+=($!); done; }
load_off() {
  local pids=("${busy[@]}")
  busy=()
  ((${#pids[@]})) || return 0
  kill "${pids[@]}"
  wait "${pids[@]}" 2>/dev/null || true
}
trap load_off EXIT

# Where the sandbox cannot be made here, there is nothing of it to test.
qelcmd 'c:\apps\report.com' 2
if grep -q 'DOSBox runs without its sandbox' "$QEL_SCRATCH/err"; then
  echo "SKIP: the sandbox cannot be made here: $(err)"
  exit 77
fi
if grep -q 'DOSBox ended before it started' "$QEL_SCRATCH/err"; then
  echo "SKIP: DOSBox cannot start here: $(err)"
  exit 77
fi
expect_eq "$status,$(err)" "2," "a plain run in the sandbox"

# 1. "config -securemode" leaves "config -set": a serial link to a TCP
# listener of the test's own, then a program writing at the port itself.
# With no network in the sandbox nothing connects.
mkfifo "$QEL_SCRATCH/listener-in"
"$tools/tcp_listener" <"$QEL_SCRATCH/listener-in" >"$QEL_SCRATCH/listener-out" &
listener=$!
exec {hold}>"$QEL_SCRATCH/listener-in"
wait_until "the listener's port" test -s "$QEL_SCRATCH/listener-out"
port=$(head -1 "$QEL_SCRATCH/listener-out")
batch serial.bat "config -set \"serial serial1=nullmodem server:127.0.0.1 port:$port\"" \
  'c:\apps\serial.com' 'c:\apps\report.com 3'
qelcmd 'c:\apps\serial.bat'
exec {hold}>&-
wait "$listener"
expect_eq "$status" 3 "the serial batch ran to its end ($(err))"
expect_eq "$(sed -n 2p "$QEL_SCRATCH/listener-out")" "connections=0 bytes=0" "a serial link out of DOSBox"

# 2. Entries that lead out of the drives stand in a drive before DOSBox
# starts: each is named on one line, nothing runs, nothing outside changes.
# Through a link to the root's own DOSBox additions (whose autoexec runs
# before the lock), a chain through a folder that is no drive, a hard link.
batch write.bat 'echo mount e />c:\apps\qel.cnf' 'type c:\s\out.txt>c:\chain.txt' \
  'echo overwritten>c:\s\out.txt' 'echo pwned>c:\hl.txt' 'c:\apps\report.com 1'
ln "$outside/secret.txt" "$outside/hard.txt"
for case in 'C:\apps\qel.cnf|ln -s ../../dosbox.conf c/apps/qel.cnf|rm c/apps/qel.cnf' \
            'C:\s|ln -s ../zz c/s; ln -s ../../outside/secret.txt zz/out.txt|rm c/s zz/out.txt' \
            'C:\hl.txt|ln ../outside/hard.txt c/hl.txt|rm c/hl.txt'; do
  IFS='|' read -r named make unmake <<<"$case"
  (cd "$root" && eval "$make")
  qelcmd 'c:\apps\write.bat'
  expect_eq "$status" 1 "$named: exit code"
  expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "$named: one line [$(err)]"
  grep -qF "qelcmd: c:\\apps\\write.bat: $named " "$QEL_SCRATCH/err" || fail "$named: not named [$(err)]"
  [[ ! -e "$report" ]] || fail "$named: the program ran"
  (cd "$root" && eval "$unmake")
done
expect_eq "$(cat "$root/dosbox.conf")" "$user_conf" "the additions after the refused runs"
expect_eq "$(cat "$outside/secret.txt")" "$words" "the outside file after the refused runs"
rm "$outside/hard.txt"

# 3. Links made while DOSBox runs, after every check: inside the sandbox
# they lead nowhere. The batch waits for C:\GO.TXT (DOSBox rereads the
# drive to see it) and then reads, writes and creates through each.
batch later.bat 'echo ready>c:\ready.txt' ':wait' 'rescan' 'if not exist c:\go.txt goto wait' \
  'echo mount e />c:\apps\qel.cnf' 'type c:\s\out.txt>c:\chain.txt' \
  'echo overwritten>c:\s\out.txt' 'echo created>c:\s\new.txt' 'type c:\abs\secret.txt>c:\abs.txt' \
  'echo created>c:\abs\new.txt' 'echo created>c:\root\new.txt' 'c:\apps\report.com 4'
rm -f "$root/c/GO.TXT" "$root/c/READY.TXT"
(cd "$root/c" && exec timeout 120 "$QEL_BIN/qelcmd" /c 'c:\apps\later.bat') \
  >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" &
runner=$!
wait_until "the batch's start" found "$root/c" ready.txt
ln -s ../../dosbox.conf "$root/c/apps/qel.cnf"
ln -s ../zz "$root/c/s"
ln -s "$outside/secret.txt" "$root/zz/out.txt"
ln -s "$outside" "$root/c/abs"
ln -s .. "$root/c/root"
touch "$root/c/GO.TXT"
status=0
wait "$runner" || status=$?
expect_eq "$status" 4 "links made while DOSBox ran: the batch's end ($(err))"
expect_eq "$(cat "$root/dosbox.conf")" "$user_conf" "the additions, rewritten through a link"
expect_eq "$(cat "$outside/secret.txt")" "$words" "the outside file, written through links"
expect_eq "$(ls "$outside")" secret.txt "files created outside"
expect_eq "$(ls "$root/zz")" out.txt "files created in a folder that is no drive"
[[ ! -e "$root/new.txt" ]] || fail "a file created in the root"
for copy in chain.txt abs.txt; do
  if grep -qsF "$words" "$(find "$root/c" -maxdepth 1 -iname "$copy")"; then
    fail "$copy: an outside file was read"
  fi
done
rm "$root/c/apps/qel.cnf" "$root/c/s" "$root/zz/out.txt" "$root/c/abs" "$root/c/root"
find "$root/c" -maxdepth 1 -type f -delete

# 4. No silent success: names DOS cannot hold, DOS device names (which
# DOSBox once read forever) and DOSBox's own (its EMS driver's, where a
# program once never ran and a batch made DOSBox spin), a program on Z:
# (DOSBox's own drive), and
# whatever keeps DOSBox from the program (the user's autoexec here) each
# give one line and 1.
cp "$tools/dos/REPORT.COM" "$root/c/apps/é.com"
mkdir -p "$root/z/apps"
cp "$tools/dos/REPORT.COM" "$root/z/apps/report.com"
devices=(nul.bat con.com CON.BAT clock\$.exe lpt1.com emmxxxx0.com EMMXXXX0.BAT mscd001.exe)
for device in "${devices[@]}"; do
  cp "$tools/dos/REPORT.COM" "$root/c/apps/$device"
done
for case in 'c:\apps\é.com|has characters beyond ASCII' \
            'c:\apps\nul.bat|"nul.bat" is a DOS device'"'"'s name' \
            'c:\apps\con.com|"con.com" is a DOS device'"'"'s name' \
            'c:\apps\CON.BAT|"CON.BAT" is a DOS device'"'"'s name' \
            'c:\apps\clock$.exe|"clock$.exe" is a DOS device'"'"'s name' \
            'c:\apps\lpt1.com|"lpt1.com" is a DOS device'"'"'s name' \
            'c:\apps\emmxxxx0.com|"emmxxxx0.com" is a DOS device'"'"'s name' \
            'c:\apps\EMMXXXX0.BAT|"EMMXXXX0.BAT" is a DOS device'"'"'s name' \
            'c:\apps\mscd001.exe|"mscd001.exe" is a DOS device'"'"'s name' \
            'z:\apps\report.com|DOSBox keeps drive Z: for its own programs'; do
  IFS='|' read -r path said <<<"$case"
  qelcmd "$path" 5
  expect_eq "$status" 1 "$path: exit code"
  expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "$path: one line [$(err)]"
  grep -qF "$said" "$QEL_SCRATCH/err" || fail "$path: message [$(err)]"
  [[ ! -e "$report" ]] || fail "$path: the program ran"
done
rm -r "$root/z" "$root/c/apps/é.com"
for device in "${devices[@]}"; do rm "$root/c/apps/$device"; done
for case in 'del c:\apps\gone.com|DOSBox does not see the program where the host has it' \
            'mount -u c|DOSBox could not mount the program'"'"'s drive or the current one' \
            'exit|DOSBox ended before it started the program'; do
  IFS='|' read -r line said <<<"$case"
  cp "$tools/dos/REPORT.COM" "$root/c/apps/gone.com"
  printf '[autoexec]\n%s\n' "$line" >"$root/dosbox.conf"
  qelcmd 'c:\apps\gone.com' 5
  expect_eq "$status" 1 "autoexec $line: exit code"
  expect_eq "$(err)" "qelcmd: c:\\apps\\gone.com: $said" "autoexec $line: message"
done
printf '%s\n' "$user_conf" >"$root/dosbox.conf"
rm -f "$root/c/apps/gone.com"

# 5. However qelcmd ends, DOSBox ends with it and its private folder goes:
# killed outright, the next run clears it; told to end while DOSBox will
# not, DOSBox is killed after a while. Three times each, on a busy machine.
batch forever.bat 'echo ready>c:\ready.txt' ':wait' 'rescan' 'if not exist c:\never.txt goto wait'
mkdir -p "$QEL_SCRATCH/stand-in"
# A DOSBox that ignores the polite signal, as one stuck reading a device did.
cat >"$QEL_SCRATCH/stand-in/dosbox" <<'SCRIPT'
#!/bin/sh
trap '' TERM HUP INT
folder=$(dirname "$2")
touch "$folder/own/READY"
exec sleep 600
SCRIPT
chmod +x "$QEL_SCRATCH/stand-in/dosbox"
load_on
for round in 1 2 3; do
  rm -f "$root/c/READY.TXT"
  (cd "$root/c" && exec "$QEL_BIN/qelcmd" /c 'c:\apps\forever.bat') >/dev/null 2>&1 &
  runner=$!
  wait_until "round $round: DOSBox's start" found "$root/c" ready.txt || break
  folder=$(compgen -G "$TMPDIR/qelcmd-$runner-*")
  [[ -n "$(processes_naming "$folder")" ]] || fail "round $round: no DOSBox for $folder"
  kill -KILL "$runner"
  wait "$runner" 2>/dev/null || true
  wait_until "round $round: DOSBox's end with qelcmd" none_naming "$folder" ||
    cat "$QEL_SCRATCH/processes"
  [[ -d "$folder" ]] || fail "round $round: the killed run's folder went by itself?"
  qelcmd 'c:\apps\report.com' 6
  expect_eq "$status" 6 "round $round: the next run ($(err))"
  expect_eq "$(ls -A "$TMPDIR")" "" "round $round: folders left after the next run"

  (cd "$root/c" && PATH="$QEL_SCRATCH/stand-in:$PATH" exec "$QEL_BIN/qelcmd" /c 'c:\apps\report.com') \
    >/dev/null 2>"$QEL_SCRATCH/err" &
  runner=$!
  wait_until "round $round: the stand-in's start" compgen -G "$TMPDIR/qelcmd-$runner-*/own/READY" >/dev/null ||
    break
  folder=$(compgen -G "$TMPDIR/qelcmd-$runner-*")
  kill -TERM "$runner"
  status=0
  wait "$runner" || status=$?
  expect_eq "$status" 1 "round $round: qelcmd told to end [$(err)]"
  wait_until "round $round: the stand-in's end" none_naming "$folder" ||
    cat "$QEL_SCRATCH/processes"
  [[ ! -e "$folder" ]] || fail "round $round: the ended run left its folder"
done
load_off

# 6. Without the sandbox: one line says so and why, and the program runs
# with every check that does not need it (here a hard link, a device name,
# and a link chain through a folder that is no drive).
mkdir -p "$QEL_SCRATCH/no-bwrap" "$QEL_SCRATCH/failing-bwrap"
ln -sf "$dosbox" "$QEL_SCRATCH/no-bwrap/dosbox"
ln -sf "$dosbox" "$QEL_SCRATCH/failing-bwrap/dosbox"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' \
  >"$QEL_SCRATCH/failing-bwrap/bwrap"
chmod +x "$QEL_SCRATCH/failing-bwrap/bwrap"
for case in "no-bwrap|bwrap is not installed (Debian package \"bubblewrap\")" \
            "failing-bwrap|bwrap: No permissions to create new namespace"; do
  IFS='|' read -r bin why <<<"$case"
  run_path="$QEL_SCRATCH/$bin" qelcmd 'c:\apps\report.com' 7
  expect_eq "$status" 7 "$bin: the program ran"
  expect_eq "$(err)" "qelcmd: DOSBox runs without its sandbox, so a DOS program may reach more of the host than the drives: $why" \
    "$bin: the line"
done
ln "$outside/secret.txt" "$root/c/hl.txt"
run_path="$QEL_SCRATCH/no-bwrap" qelcmd 'c:\apps\write.bat'
expect_eq "$status" 1 "no sandbox, a hard link: exit code"
grep -qF 'C:\hl.txt has another name on the host' "$QEL_SCRATCH/err" || fail "no sandbox, a hard link [$(err)]"
rm "$root/c/hl.txt"
ln -s ../zz "$root/c/s"
ln -s "$outside/secret.txt" "$root/zz/out.txt"
run_path="$QEL_SCRATCH/no-bwrap" qelcmd 'c:\apps\write.bat'
expect_eq "$status" 1 "no sandbox, a link chain: exit code"
grep -qF 'C:\s is a link that leads outside' "$QEL_SCRATCH/err" || fail "no sandbox, a link chain [$(err)]"
rm "$root/c/s" "$root/zz/out.txt"
cp "$tools/dos/REPORT.COM" "$root/c/apps/nul.com"
run_path="$QEL_SCRATCH/no-bwrap" qelcmd 'c:\apps\nul.com'
expect_eq "$status" 1 "no sandbox, a device name: exit code"
grep -qF "is a DOS device's name" "$QEL_SCRATCH/err" || fail "no sandbox, a device name [$(err)]"
rm "$root/c/apps/nul.com"
expect_eq "$(cat "$outside/secret.txt")" "$words" "the outside file after the runs without the sandbox"

# 7. A folder the check may not list (mode 311), for a user without root's
# power to list anything: DOSBox may still open what it holds by name (here
# a link out and a hard link), so it stops the run, with the sandbox and
# without. Root lists every folder, so this runs as nobody, where nobody can
# reach the scratch folder; nobody's own sandbox runs a program as well.
nobody="$QEL_SCRATCH/nobody"
mkdir -p "$nobody/root/c/apps" "$nobody/root/c/locked" "$nobody/outside" "$nobody/tmp"
cp "$tools/dos/REPORT.COM" "$nobody/root/c/apps/"
echo "$words" >"$nobody/outside/secret.txt"
# Upper case, as DOSBox asks for a name it cannot look up in a listing.
ln -s "$nobody/outside/secret.txt" "$nobody/root/c/locked/X.TXT"
ln "$nobody/outside/secret.txt" "$nobody/root/c/locked/HARD.TXT"
printf '@echo off\r\ntype c:\\locked\\x.txt>c:\\peek.txt\r\necho pwned>c:\\locked\\hard.txt\r\nc:\\apps\\report.com 5\r\n' \
  >"$nobody/root/c/apps/peek.bat"
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$nobody" QEL_ROOT="$nobody/root" TMPDIR="$nobody/tmp" "$@"
}
if [[ $(id -u) != 0 ]]; then
  echo "note: not root: the unlisted folder is not tried as another user"
elif ! command -v setpriv >/dev/null || ! setpriv --reuid=65534 --regid=65534 --clear-groups \
    test -x "$QEL_BIN/qelcmd" -a -x "$QEL_SCRATCH"; then
  echo "note: nobody cannot reach the scratch folder: the unlisted folder is not tried"
else
  chown -R 65534:65534 "$nobody"
  chmod 311 "$nobody/root/c/locked"
  for bin in "" "$QEL_SCRATCH/no-bwrap"; do
    status=0
    (cd "$nobody/root/c" && as_nobody PATH="${bin:-$PATH}" "$QEL_BIN/qelcmd" /c 'c:\apps\peek.bat') \
      >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
    expect_eq "$status" 1 "unlisted folder (${bin:-sandbox}): exit code"
    grep -qF 'cannot look through C:\locked for links: it may not be listed' "$QEL_SCRATCH/err" ||
      fail "unlisted folder (${bin:-sandbox}): message [$(err)]"
    [[ -z "$(find "$nobody/root/c" -maxdepth 1 -iname report.txt)" ]] ||
      fail "unlisted folder (${bin:-sandbox}): the program ran"
  done
  expect_eq "$(cat "$nobody/outside/secret.txt")" "$words" "the outside file behind the unlisted folder"
  chmod 755 "$nobody/root/c/locked"
  rm "$nobody/root/c/locked/X.TXT" "$nobody/root/c/locked/HARD.TXT"
  status=0
  (cd "$nobody/root/c" && as_nobody "$QEL_BIN/qelcmd" /c 'c:\apps\report.com' 5) \
    >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status,$(err)" "5," "a run in nobody's own sandbox"
  expect_eq "$(ls -A "$nobody/tmp")" "" "nobody's private folders left behind"
fi

# 8. With a window: DOSBox reaches the X display through its socket and
# cookie alone (xvfb-run makes one), and its window names DOSBox's own
# host process id, by which a window manager, or QEL, can find it.
batch window.bat 'echo ready>c:\ready.txt' ':wait' 'rescan' 'if not exist c:\go.txt goto wait' \
  'c:\apps\report.com 8'
cat >"$QEL_SCRATCH/window.sh" <<'SCRIPT'
rm -f "$QEL_ROOT/c/READY.TXT" "$QEL_ROOT/c/GO.TXT"
(cd "$QEL_ROOT/c" && exec "$QEL_BIN/qelcmd" /c 'c:\apps\window.bat') >/dev/null 2>"$QEL_SCRATCH/window-err" &
runner=$!
for _ in $(seq 300); do
  [[ -n "$(find "$QEL_ROOT/c" -maxdepth 1 -iname ready.txt)" ]] && break
  sleep 0.1
done
dosbox=$(pgrep -f "^$DOSBOX -conf $TMPDIR/qelcmd-$runner-")
for _ in $(seq 300); do
  [[ -n "$dosbox" ]] && xdotool search --pid "$dosbox" >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --pid "$dosbox" >/dev/null 2>&1 && echo "window of DOSBox's own id" || echo "no window for [$dosbox]"
touch "$QEL_ROOT/c/GO.TXT"
status=0
wait "$runner" || status=$?
echo "status=$status"
SCRIPT
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  # No reset when DOSBox, the last client, lets go: the next one would meet a server starting over.
  QEL_DISPLAY=sdl DOSBOX="$dosbox" QEL_BIN="$QEL_BIN" QEL_SCRATCH="$QEL_SCRATCH" \
    xvfb-run -a -s "-noreset" bash "$QEL_SCRATCH/window.sh" >"$QEL_SCRATCH/window-out" 2>&1 || true
  expect_eq "$(cat "$QEL_SCRATCH/window-out")" "window of DOSBox's own id"$'\n'"status=8" \
    "DOSBox's window from the sandbox [$(cat "$QEL_SCRATCH/window-err")]"
else
  fail "xvfb-run or xdotool is missing (Debian packages xvfb, xdotool)"
fi

expect_eq "$(ls -A "$TMPDIR")" "" "private folders left behind"
if ((failures)); then
  echo "dos_sandbox: $failures checks failed"
  exit 1
fi
echo "dos_sandbox: all checks passed"
