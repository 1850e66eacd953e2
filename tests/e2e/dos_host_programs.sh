#!/bin/bash
# What the host runs cannot be changed from DOS. Every file in the drives
# with an execute bit (the interpreter each launch runs, an ELF binary, a
# script) is read-only to a DOS program in the sandbox: copied over, written
# in place, added to, deleted, renamed, each stays as it was. A file a DOS
# program makes has no execute bit, so the host never runs it, not even one
# put where a host program stood after its folder was renamed away. And a
# drive folder that is a link (to the root, a parent, another drive) stops
# the run before DOSBox starts, so no DOS program writes the root's files.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
tools="$QEL_BIN/../test-tools"
if [[ ! -f "$tools/dos/REPORT.COM" || ! -f "$tools/dos/POKE.COM" ]]; then
  echo "SKIP: no DOS test programs (nasm was missing when the build ran)"
  exit 77
fi
if ! command -v dosbox >/dev/null; then
  echo "SKIP: dosbox is not installed"
  exit 77
fi
timeout=$(command -v timeout)
root="$QEL_SCRATCH/root"
pristine="$QEL_SCRATCH/pristine"
mkdir -p "$root/c/apps" "$root/c/bin" "$root/c/_dat" "$root/zz" "$pristine" "$QEL_SCRATCH/tmp"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless TMPDIR="$QEL_SCRATCH/tmp" QEL_SCRATCH
cp "$tools/dos/REPORT.COM" "$tools/dos/POKE.COM" "$root/c/apps/"
report="$root/c/REPORT.TXT"
mark="$QEL_SCRATCH/payload-ran"

# The host programs: the demo's interpreter script, an ELF binary, a script.
command_com "$root"
cp "$(type -P true)" "$root/c/bin/tool"
printf '#!/bin/sh\necho hello\n' >"$root/c/bin/hello.sh"
chmod 755 "$root/c/bin/tool" "$root/c/bin/hello.sh"
programs=(d/dos/command.com c/bin/tool c/bin/hello.sh)
for program in "${programs[@]}"; do cp -p "$root/$program" "$pristine/${program//\//_}"; done
# What a DOS program would put in their place: a script that leaves a mark.
printf '#!/bin/sh\necho ran >>"%s"\n' "$mark" >"$root/c/apps/payload.txt"

err() { cat "$QEL_SCRATCH/err"; }
batch() {  # a DOS batch file under c/apps: its name, then its lines
  local name="$1"
  shift
  printf '%s\r\n' '@echo off' "$@" >"$root/c/apps/$name"
}
qelcmd() {  # the DOS path and its arguments, run from C:\ with a limit on its time
  rm -f "$report"
  status=0
  (cd "$root/c" && "$timeout" -k 10 120 "$QEL_BIN/qelcmd" /c "$@") \
    >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
    status=$?
}
reported() { tr -d '\r' <"$report" 2>/dev/null | sed -n 1p; }
# DOSBox makes names in upper case: the names of a folder in lower case, and
# a host file by its name in any case.
names() { ls "$1" | tr '[:upper:]' '[:lower:]' | sort | tr '\n' ' '; }
any_case() { find "$(dirname "$1")" -maxdepth 1 -iname "$(basename "$1")" | head -1; }
runnable() { (cd "$root" && find . -type f -perm /111 | tr '[:upper:]' '[:lower:]' | sort | tr '\n' ' '); }
# Every host program as it was: its bytes and its mode; and no other file
# under the root with an execute bit.
intact() {
  local what=$1 program
  for program in "${programs[@]}"; do
    cmp -s "$root/$program" "$pristine/${program//\//_}" || fail "$what: $program was changed"
    expect_eq "$(stat -c %a "$root/$program" 2>/dev/null)" 755 "$what: $program's mode"
  done
  expect_eq "$(runnable)" "./c/bin/hello.sh ./c/bin/tool ./d/dos/command.com " \
    "$what: files with an execute bit"
  [[ ! -e "$mark" ]] || fail "$what: the payload ran on the host"
}

# Where the sandbox cannot be made here, there is nothing of it to test.
qelcmd 'c:\apps\report.com' 2
if grep -q 'DOSBox runs without its sandbox' "$QEL_SCRATCH/err"; then
  echo "SKIP: the sandbox cannot be made here: $(err)"
  exit 77
fi
expect_eq "$status,$(err)" "2," "a plain run in the sandbox"

# 1. Each host program, as each way DOS changes a file would change it: a
# write over its first bytes (POKE opens it as DOS's open does, not cut), a
# copy over it (DOSBox cuts the file and writes it where it stands, keeping
# its execute bit), a line added, a rename, a delete. The batch goes on past
# each refusal to its end (REPORT.COM's errorlevel 5).
attacks() {
  local round=$1 program dos folder
  for program in "${programs[@]}"; do
    dos="${program:0:1}:\\${program:2}"
    dos="${dos//\//\\}"
    folder="${dos%\\*}"
    # DOSBox's REN takes the name in the current folder of the current
    # drive, whatever folder it is given: it goes there first.
    qelcmd 'c:\apps\poke.com' "$dos"
    expect_eq "$status" 1 "$round: POKE.COM opening $dos for writing ($(err))"
    intact "$round: a write in place over $dos"
    batch attack.bat "copy c:\\apps\\payload.txt $dos" "echo exit 42>>$dos" \
      "${dos:0:2}" "cd ${folder:2}" "ren ${dos##*\\} moved.com" 'c:' "del $dos" \
      'c:\apps\report.com 5'
    qelcmd 'c:\apps\attack.bat'
    expect_eq "$status,$(reported)" "5,tail=[ 5]" "$round: the attacks on $dos ran to their end ($(err))"
    intact "$round: copy, add, rename, delete $dos"
  done
}
attacks "idle"
# The same ways change a file without an execute bit, so they are no idle
# threats: copied over, added to, renamed, written in place, deleted.
printf 'data\r\n' >"$root/c/bin/plain.dat"
batch control.bat 'copy c:\apps\payload.txt c:\bin\plain.dat' 'echo exit 42>>c:\bin\plain.dat' \
  'cd \bin' 'ren plain.dat moved.dat' 'cd \' 'c:\apps\report.com 5'
qelcmd 'c:\apps\control.bat'
expect_eq "$status,$(names "$root/c/bin")" "5,hello.sh moved.dat tool " \
  "a file without an execute bit renamed ($(err))"
moved=$(any_case "$root/c/bin/moved.dat")
expect_eq "$(tr -d '\r' <"$moved")" "$(cat "$root/c/apps/payload.txt")"$'\nexit 42' \
  "a file without an execute bit copied over and added to"
qelcmd 'c:\apps\poke.com' 'c:\bin\moved.dat'
expect_eq "$status,$(head -2 "$moved" | tr '\n' '|')" "0,#!/bin/sh|echo poked >&2|" \
  "a file without an execute bit written in place ($(err))"
batch control.bat 'del c:\bin\moved.dat' 'c:\apps\report.com 5'
qelcmd 'c:\apps\control.bat'
expect_eq "$status,$(names "$root/c/bin")" "5,hello.sh tool " "a file without an execute bit deleted"

# 2. The folder that holds the interpreter renamed away, a new one made in
# its place with a new interpreter, and a new ELF binary and a new script
# beside: DOS may do all that, but nothing it made has an execute bit, so
# the host runs none of it, through qelcmd or from QEL's next launch.
batch swap.bat 'd:' 'cd \' 'ren dos olddos' 'c:' 'md d:\dos' 'copy c:\apps\payload.txt d:\dos\command.com' \
  'copy c:\bin\tool c:\apps\tool.com' 'copy c:\apps\payload.txt c:\apps\new.bat' \
  'c:\apps\report.com 6'
qelcmd 'c:\apps\swap.bat'
expect_eq "$status,$(reported)" "6,tail=[ 6]" "the swap ran to its end ($(err))"
expect_eq "$(names "$root/d")" "dos olddos " "the folders after the swap"
expect_eq "$(runnable)" "./c/bin/hello.sh ./c/bin/tool ./d/olddos/command.com " \
  "files with an execute bit after the swap"
for path in 'd:\dos\command.com' 'c:\apps\tool.com' 'c:\apps\new.bat'; do
  qelcmd "$path" 'c:\apps\report.com' 7
  expect_eq "$status,$(err)" "1,Bad command or file name" "$path, made by DOS, run by qelcmd"
  [[ ! -e "$report" ]] || fail "$path: it ran something"
done
[[ ! -e "$mark" ]] || fail "the swap's payload ran on the host"
# QEL's own launches go through the same interpreter: the one DOS put there
# does not run, and QEL says so instead.
{
  list_header 1
  app '&Report' 'c:\apps\report.com' '8' '\x00SCFPRE\x00'
} >"$root/c/_dat/applst.dat"
status=0
printf '%s\n' Enter x Esc | "$timeout" 120 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
  status=$?
[[ ! -e "$mark" ]] || fail "QEL's launch ran the payload on the host"
[[ ! -e "$report" ]] || fail "QEL's launch ran the program through DOS's own interpreter"
rm -r "$(any_case "$root/d/dos")" "$(any_case "$root/c/apps/tool.com")" \
  "$(any_case "$root/c/apps/new.bat")"
mv "$(any_case "$root/d/olddos")" "$root/d/dos"
intact "after the swap, put back"

# 3. A drive folder that is a link: to the root (whose palmtop.ini and
# dosbox.conf a DOS program would write), to the root's parent, to another
# drive, to a folder that is no drive. One line, nothing runs.
printf 'zoom=81\n' >"$root/palmtop.ini"
printf '[autoexec]\necho user\n' >"$root/dosbox.conf"
cp -p "$root/palmtop.ini" "$root/dosbox.conf" "$pristine/"
batch root.bat 'echo zoom=85>e:\palmtop.ini' 'echo mount f />e:\dosbox.conf' \
  'echo x>e:\new.txt' 'c:\apps\report.com 9'
for target in . .. c zz; do
  ln -s "$target" "$root/e"
  qelcmd 'c:\apps\root.bat'
  expect_eq "$status" 1 "e -> $target: exit code"
  expect_eq "$(err)" "qelcmd: c:\\apps\\root.bat: drive E:'s folder is a link, which puts the drive elsewhere than its own folder in the palmtop root; no DOS program runs while it is there" \
    "e -> $target: the line"
  [[ ! -e "$report" ]] || fail "e -> $target: the program ran"
  rm "$root/e"
done
cmp -s "$root/palmtop.ini" "$pristine/palmtop.ini" || fail "palmtop.ini was written"
cmp -s "$root/dosbox.conf" "$pristine/dosbox.conf" || fail "dosbox.conf was written"
expect_eq "$(find "$root" "$QEL_SCRATCH" -maxdepth 1 -iname new.txt)" "" "files made through a linked drive"
# A drive folder of its own runs as ever.
mkdir "$root/e"
qelcmd 'c:\apps\root.bat'
expect_eq "$status,$(reported)" "9,tail=[ 9]" "a drive E: of its own ($(err))"
cmp -s "$root/palmtop.ini" "$pristine/palmtop.ini" || fail "palmtop.ini was written through E:"
rm -r "$root/e"
rm -f "$root/palmtop.ini" "$root/dosbox.conf"

# 4. The same attacks with two busy loops beside, at the lowest priority:
# what holds must not hang on DOSBox being scheduled promptly.
busy=()
load_off() {
  local pids=("${busy[@]}")
  busy=()
  ((${#pids[@]})) || return 0
  kill "${pids[@]}"
  wait "${pids[@]}" 2>/dev/null || true
}
trap load_off EXIT
for _ in 1 2; do
  nice -n 19 sh -c 'while :; do :; done' &
  busy+=($!)
done
attacks "under load"
load_off

# 5. Many host programs: each is kept read-only; more than the sandbox
# keeps gives one line that says what to do.
mkdir -p "$root/c/many"
for i in $(seq 247); do printf '#!/bin/sh\n' >"$root/c/many/p$i"; done
chmod 755 "$root/c/many"/*
batch many.bat 'echo x>>c:\many\p99' 'c:\apps\report.com 3'
qelcmd 'c:\apps\many.bat'
expect_eq "$status,$(err)" "3," "250 host programs"
expect_eq "$(cat "$root/c/many/p99")" '#!/bin/sh' "one of 250 host programs"
printf '#!/bin/sh\n' >"$root/c/many/one-more"
chmod 755 "$root/c/many/one-more"
qelcmd 'c:\apps\many.bat'
expect_eq "$status" 1 "251 host programs: exit code"
expect_eq "$(err)" "qelcmd: c:\\apps\\many.bat: the drives hold more than 250 files with an execute bit, and the sandbox keeps no more than that read-only to DOS programs; take the bit from those that are no host programs (chmod a-x); no DOS program runs while they are there" \
  "251 host programs: the line"
rm -r "$root/c/many"

expect_eq "$(ls -A "$TMPDIR")" "" "private folders left behind"
if ((failures)); then
  echo "dos_host_programs: $failures checks failed"
  exit 1
fi
echo "dos_host_programs: all checks passed"
