#!/bin/bash
# What the host's command interpreter refuses before DOSBox starts, so that
# it needs neither DOSBox nor a DOS program: a link in a drive that leads
# outside the palmtop root (even to a file not made yet, which DOSBox would
# create there), a name DOSBox could not show as it is or takes for a
# device, a drive folder that is a link, and a missing dosbox,
# each one line and exit code 1 (beside the line that says DOSBox runs
# without its sandbox, where the host cannot make one). A stand-in dosbox on
# PATH tells whether a run got as far as DOSBox. A host script named .COM
# still runs on the host, and no run leaves its private folder behind.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/apps/sub" "$root/c/LongFolder" "$root/d" "$QEL_SCRATCH/outside" \
  "$QEL_SCRATCH/tmp" "$QEL_SCRATCH/bin" "$QEL_SCRATCH/bin-without-dosbox"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless TMPDIR="$QEL_SCRATCH/tmp" QEL_SCRATCH

# A DOS program (INT 20h: the end) that no check here lets run.
printf '\xcd\x20' >"$root/c/apps/REPORT.COM"
cp "$root/c/apps/REPORT.COM" "$root/c/LongFolder/REPORT.COM"
# The stand-in notes each call on drive C: (which it sees in the sandbox
# too) and leaves errorlevel 0 where the run's batch would.
calls="$root/c/dosbox.ran"
printf '#!/bin/sh\necho called >>"%s"\necho 0 >"$(dirname "$2")/own/ERRLEVEL.TXT"\n' "$calls" \
  >"$QEL_SCRATCH/bin/dosbox"
chmod +x "$QEL_SCRATCH/bin/dosbox"
export PATH="$QEL_SCRATCH/bin:$PATH"

qelcmd() {  # qelcmd in a DOS directory, the DOS path, the arguments
  local directory="$1"
  shift
  rm -f "$calls"
  status=0
  (cd "$root/$directory" && "$QEL_BIN/qelcmd" /c "$@") >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" ||
    status=$?
}
# Standard error without the line about running without the sandbox.
said() { grep -v '^qelcmd: DOSBox runs without its sandbox' "$QEL_SCRATCH/err" || true; }
# A refusal: exit code 1, the one line wanted on standard error, no DOSBox.
expect_refused() {
  local what=$1 line=$2
  expect_eq "$status" 1 "$what: exit code"
  expect_eq "$(said | wc -l)" 1 "$what: lines on standard error"
  said | grep -qF -- "$line" || fail "$what: message [$(cat "$QEL_SCRATCH/err")]"
  [[ ! -e "$calls" ]] || fail "$what: DOSBox was started"
}

# 1. The stand-in itself is reached: a run with nothing to refuse starts it,
# links that stay inside the root or lead nowhere included.
ln -s ../../_dat "$root/c/apps/sub/dat"
ln -s loop2 "$root/c/apps/sub/loop1"
ln -s loop1 "$root/c/apps/sub/loop2"
qelcmd c 'c:\apps\report.com'
expect_eq "$status,$(cat "$calls" 2>/dev/null)" "0,called" \
  "a run with links inside the root ($(cat "$QEL_SCRATCH/err"))"

# 2. A link that leads outside the drives.
echo secret >"$QEL_SCRATCH/outside/secret.txt"
for target in "$QEL_SCRATCH/outside" "$QEL_SCRATCH/outside/new.txt" ../../../..; do
  ln -s "$target" "$root/c/apps/sub/out"
  qelcmd c 'c:\apps\report.com' 2
  expect_refused "link to $target" "C:\\apps\\sub\\out is a link that leads outside the palmtop's drives"
  rm "$root/c/apps/sub/out"
done

# 3. Names DOSBox cannot show as they are: the program's folder, and the
# current directory.
qelcmd c 'c:\longfolder\report.com'
expect_refused "long name of the program's folder" '8.3 names'
qelcmd c/LongFolder 'c:\apps\report.com'
expect_refused "long name of the current directory" '8.3 names'

# 3b. Every name DOS or DOSBox takes for a device, whatever the extension
# (DOSBox's EMS and CD-ROM drivers among them: EMMXXXX0.COM once ran
# nothing and said so with exit 0, EMMXXXX0.BAT made DOSBox spin), as the
# program's name or a folder's.
mkdir -p "$root/c/emmxxxx0"
for device in emmxxxx0.com EMMXXXX0.BAT mscd001.exe nul.com; do
  cp "$root/c/apps/REPORT.COM" "$root/c/apps/$device"
  qelcmd c "c:\\apps\\$device"
  expect_refused "device name $device" "\"$device\" is a DOS device's name"
  rm "$root/c/apps/$device"
done
cp "$root/c/apps/REPORT.COM" "$root/c/emmxxxx0/REPORT.COM"
qelcmd c 'c:\emmxxxx0\report.com'
expect_refused "device name as a folder" '"emmxxxx0" is a DOS device'"'"'s name'
qelcmd c/emmxxxx0 'c:\apps\report.com'
expect_refused "device name as the current directory" '"emmxxxx0" is a DOS device'"'"'s name'
rm -r "$root/c/emmxxxx0"

# 3c. A drive folder that is a link puts the drive elsewhere: at the root
# with its own files, its parent, another drive, a folder that is no drive.
for target in . .. c/apps zz; do
  mkdir -p "$root/zz"
  ln -s "$target" "$root/e"
  qelcmd c 'c:\apps\report.com'
  expect_refused "e -> $target" "drive E:'s folder is a link, which puts the drive elsewhere"
  rm "$root/e"
done
rm -r "$root/zz"

# 4. No dosbox on PATH.
rm -f "$calls"
status=0
(cd "$root/c" && PATH="$QEL_SCRATCH/bin-without-dosbox" "$QEL_BIN/qelcmd" /c 'c:\apps\report.com') \
  >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
expect_refused "no dosbox" 'dosbox is not installed (Debian package "dosbox")'

# 5. A host script keeps running on the host, whatever its name says.
printf '#!/bin/sh\necho host >"$QEL_SCRATCH/host-ran"\nexit 4\n' >"$root/c/apps/host.com"
chmod +x "$root/c/apps/host.com"
qelcmd c 'c:\apps\host.com'
expect_eq "$status,$(cat "$QEL_SCRATCH/host-ran" 2>/dev/null)" "4,host" "host script named .com"
[[ ! -e "$calls" ]] || fail "a host script went to DOSBox"

# Every run removed its private folder.
expect_eq "$(ls -A "$QEL_SCRATCH/tmp")" "" "private folders left behind"

if ((failures)); then
  echo "dos_refusals: $failures checks failed"
  exit 1
fi
echo "dos_refusals: all checks passed"
