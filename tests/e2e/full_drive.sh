#!/bin/bash
# Drive C: full, then read-only, while QEL saves the list and the settings
# and while QELCNV writes: the old files stay exactly as they were, nothing
# half-written is left beside them, QEL goes on to a normal quit and QELCNV
# says it could not write (status 2). Only the settings are saved on a full
# drive all the same: the new text, as long as the old, takes the old one's
# room. Drive C: is a small tmpfs of its own,
# since permission bits do not stop root; where mounting is not allowed the
# test is skipped with the reason.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
drive="$root/c"
mkdir -p "$drive" "$root/d"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_ROOT="$root" QEL_DISPLAY=headless

if ! mount -t tmpfs -o size=256k,nr_inodes=64 qel-full-drive "$drive" 2>"$QEL_SCRATCH/mount.err"; then
  echo "skipped: cannot mount a small tmpfs for drive C: ($(cat "$QEL_SCRATCH/mount.err"))"
  exit 77
fi
trap 'umount "$drive" 2>/dev/null || umount -l "$drive"' EXIT
dat="$drive/_dat"
mkdir -p "$dat"

# Three applications in reverse order, so a sort has something to save.
{
  list_header 3
  for name in Gamma Beta Alpha; do
    field "$name" 20; field 'c:\apps\x.bat' 40; field '' 40; field '' 100
    head -c 209 /dev/zero
  done
} >"$dat/applst.dat"
printf 'OWNER: Old Owner\r\nTITLE: \r\nCOMPANY: \r\nICONS: a:\\system\\icons\\\r\nTOPCARD: d:\\_sys\\topcard.pcx\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n3\r\n0\r\n' \
  >"$dat/applst.env"
# A 2.2 list of one application for QELCNV.
{
  field QEL.DATA 10; printf '\x01\x00'; head -c 480 /dev/zero
  field Memo 20; field 'c:\memo.exe' 40; field '' 40; head -c 208 /dev/zero
} >"$dat/old22.dat"
for file in applst.dat applst.env old22.dat; do cp "$dat/$file" "$QEL_SCRATCH/$file.before"; done

check_untouched() {  # title [files]
  local file
  for file in ${2:-applst.dat applst.env old22.dat}; do
    cmp -s "$dat/$file" "$QEL_SCRATCH/$file.before" || fail "$1: $file changed"
  done
  expect_eq "$(ls -A "$dat" | tr '\n' ' ')" "applst.dat applst.env old22.dat " "$1: files in c:\\_dat"
}

# Ctrl+P sorts and F3 says yes (the list is saved), the ZOOM key toggles the
# name font (the settings are saved), Esc quits (the settings again).
run_qel() {
  local status=0
  printf '0x1910\nF3\nZoom\nEsc\n' | timeout 60 "$QEL_BIN/qelrun" >"$QEL_SCRATCH/out" \
    2>"$QEL_SCRATCH/err" || status=$?
  expect_eq "$status" 0 "$1: loader exit code ($(cat "$QEL_SCRATCH/err"))"
}
run_qelcnv() {
  local status=0
  timeout 60 "$QEL_BIN/qelcnv" 'c:\_dat\old22.dat' >/dev/null 2>"$QEL_SCRATCH/cnv.err" || status=$?
  expect_eq "$status" 2 "$1: qelcnv status"
  grep -qi 'c:\\_dat\\old22.dat' "$QEL_SCRATCH/cnv.err" || fail "$1: qelcnv names the kept file: $(cat "$QEL_SCRATCH/cnv.err")"
}

# 1. Full: every block taken by a file outside c:\_dat.
dd if=/dev/zero of="$drive/filler" bs=4k 2>/dev/null || true
expect_eq "$(df --output=avail -B1 "$drive" | tail -1 | tr -d ' ')" 0 "no room left"
run_qel "full drive"
run_qelcnv "full drive"
rm -f "$drive/filler"
check_untouched "full drive" "applst.dat old22.dat"
# The quit's save marks the next start a fresh one (line 13).
expect_eq "$(sed '13s/^0/1/' "$QEL_SCRATCH/applst.env.before" | od -c)" "$(od -c <"$dat/applst.env")" \
  "full drive: the quit's settings saved over their own bytes"
cp "$QEL_SCRATCH/applst.env.before" "$dat/applst.env"

# 2. Read-only.
mount -o remount,ro "$drive"
run_qel "read-only drive"
run_qelcnv "read-only drive"
check_untouched "read-only drive"
mount -o remount,rw "$drive"

# 3. With room again the same keys save both files.
run_qel "room again"
cmp -s "$dat/applst.dat" "$QEL_SCRATCH/applst.dat.before" && fail "room again: the sort was not saved"
expect_eq "$(tr -d '\r' <"$dat/applst.env" | sed -n 11p)" 0 "room again: the name font saved"

if ((failures)); then
  echo "full drive: $failures checks failed"
  exit 1
fi
echo "full drive: all checks passed"
