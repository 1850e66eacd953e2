#!/bin/bash
# qelcnv on a scratch palmtop root: converts a 2.2 list in place with a
# backup, refuses a second run, keeps the old list when it cannot write, and
# refuses an over-long path; a small heap stops it
# before it touches a file.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
mkdir -p "$QEL_SCRATCH/root/c/_dat" "$QEL_SCRATCH/root/d"
export QEL_ROOT="$QEL_SCRATCH/root"
DAT="$QEL_ROOT/c/_dat"

# A 2.2 file: magic, count, 480 bytes of slots, then one record per
# "name|path|tail|options" argument; options are 8 printf-escaped bytes.
legacy_file() {
  field QEL.DATA 10
  printf "\\x$(printf %02x $#)\\x00"
  head -c 480 /dev/zero
  local entry name path tail options
  for entry in "$@"; do
    IFS='|' read -r name path tail options <<<"$entry"
    field "$name" 20; field "$path" 40; field "$tail" 40
    printf "$options"
    printf '\xa5%.0s' {1..200}
  done
}
size() { stat -c %s "$1"; }
bytes() { od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

banner=$'\nQEL Vr.2.4 APPLST.DAT file converter.\nUsage: qelcnv <dat-file>\nIf no dat-file is given, c:\\_dat\\applst.dat will be converted.\n\n'

legacy_file '&Memo|c:\apps\memo.exe|/n|MCDPWE\x01\x01' \
            'Lotus &123|c:\123\123.exe||SBFNRD\x00\x01' \
            'Te&rm|d:\bin\term.com|com1|LCFPRE\x01\x00' >"$DAT/APPLST.DAT"
cp "$DAT/APPLST.DAT" "$QEL_SCRATCH/original.dat"

# 1. Conversion by the default path, whatever the case of the names on disk.
status=0
"$QEL_BIN/qelcnv" 2>"$QEL_SCRATCH/err1" >"$QEL_SCRATCH/out1" || status=$?
expect_eq "$status" 0 "conversion status"
expect_eq "$(cat "$QEL_SCRATCH/err1"; printf x)" \
  "${banner}"$'\nConverting c:\\_dat\\applst.dat ......\n\nConversion completed.\n\n'x "conversion messages"
[[ ! -s "$QEL_SCRATCH/out1" ]] || fail "nothing goes to standard output"
new=$(find "$DAT" -iname applst.dat)
bak=$(find "$DAT" -iname applst.bak)
expect_eq "$(size "$new")" 1719 "new list size"
expect_eq "$(size "$bak")" 1416 "backup size"
cmp -s "$bak" "$QEL_SCRATCH/original.dat" || fail "backup differs from the old list"
expect_eq "$(bytes "$new" 0 12)" "51 45 4c 32 34 30 00 00 00 00 03 00" "new header"
expect_eq "$(bytes "$new" $((492 + 200)) 9)" "00 4d 43 44 50 57 45 01 01" "options of record 0"
expect_eq "$(bytes "$new" $((492 + 409 + 200)) 9)" "00 53 42 46 4e 52 44 00 01" "options of record 1"
cmp -s <(tail -c +$((492 + 209 + 1)) "$new" | head -c 200) <(printf '\xa5%.0s' {1..200}) ||
  fail "icon of record 0 differs"
expect_eq "$(ls "$DAT" | wc -l)" 2 "no temporary file left"

# 2. A second run is refused and touches nothing.
cp "$new" "$QEL_SCRATCH/converted.dat"
status=0
"$QEL_BIN/qelcnv" 'C:\_DAT\APPLST.DAT' 2>"$QEL_SCRATCH/err2" || status=$?
expect_eq "$status" 254 "second run status"
expect_eq "$(cat "$QEL_SCRATCH/err2"; printf x)" \
  "${banner}"$'\aVr.2.2 APPLST.DAT file not found or already converted.\n'x "refusal message"
cmp -s "$new" "$QEL_SCRATCH/converted.dat" || fail "second run changed the list"
cmp -s "$bak" "$QEL_SCRATCH/original.dat" || fail "second run changed the backup"

# 3. No temporary name free: the conversion fails and the old list stays.
mkdir -p "$QEL_ROOT/c/full"
cp "$QEL_SCRATCH/original.dat" "$QEL_ROOT/c/full/list.dat"
touch "$QEL_ROOT/c/full/QELCNV.\$\$\$"
for n in $(seq -w 1 99); do touch "$QEL_ROOT/c/full/QELCNV.\$$n"; done
status=0
"$QEL_BIN/qelcnv" 'c:\full\list.dat' 2>"$QEL_SCRATCH/err3" || status=$?
expect_eq "$status" 2 "failed write status"
grep -q 'Conversion failed: the new file cannot be created' "$QEL_SCRATCH/err3" ||
  fail "failed write message: $(cat "$QEL_SCRATCH/err3")"
grep -q 'Conversion completed' "$QEL_SCRATCH/err3" && fail "failure reported as completed"
cmp -s "$QEL_ROOT/c/full/list.dat" "$QEL_SCRATCH/original.dat" || fail "old list changed"
[[ ! -e "$QEL_ROOT/c/full/list.bak" ]] || fail "backup made on a failed write"

# 4. An over-long path is refused before anything is read.
long='c:\'$(printf 'a%.0s' {1..97})
status=0
"$QEL_BIN/qelcnv" "$long" 2>"$QEL_SCRATCH/err4" || status=$?
expect_eq "$status" 1 "long path status"
grep -q 'longer than 99 characters' "$QEL_SCRATCH/err4" || fail "long path message"

# 5. A heap too small for the new list: the fatal stop, before the banner.
mkdir -p "$QEL_ROOT/c/small"
cp "$QEL_SCRATCH/original.dat" "$QEL_ROOT/c/small/list.dat"
printf 'memory=400\n' >"$QEL_ROOT/palmtop.ini"
status=0
"$QEL_BIN/qelcnv" 'c:\small\list.dat' 2>"$QEL_SCRATCH/err5" || status=$?
rm "$QEL_ROOT/palmtop.ini"
expect_eq "$status" 99 "out of memory status"
expect_eq "$(cat "$QEL_SCRATCH/err5"; printf x)" $'Fatal error: \a\nQELCNV: Out of memory.\n\n'x \
  "out of memory message"
cmp -s "$QEL_ROOT/c/small/list.dat" "$QEL_SCRATCH/original.dat" || fail "out of memory changed the list"
expect_eq "$(ls "$QEL_ROOT/c/small")" list.dat "out of memory left other files"

# 6. "--help" asks for the usage and converts nothing; a list file of that
# name is reached with its folder, from the current one.
mkdir -p "$QEL_ROOT/c/odd"
cp "$QEL_SCRATCH/original.dat" "$QEL_ROOT/c/odd/--help"
status=0
(cd "$QEL_ROOT/c/odd" && "$QEL_BIN/qelcnv" --help) >"$QEL_SCRATCH/out7" 2>"$QEL_SCRATCH/err7" ||
  status=$?
expect_eq "$status" 0 "--help status"
expect_eq "$(sed -n 2p "$QEL_SCRATCH/out7")" "Usage: qelcnv <dat-file>" "--help usage line"
expect_eq "$(cat "$QEL_SCRATCH/err7")" "" "--help writes no banner"
cmp -s "$QEL_ROOT/c/odd/--help" "$QEL_SCRATCH/original.dat" || fail "--help converted a file"
status=0
(cd "$QEL_ROOT/c/odd" && "$QEL_BIN/qelcnv" '.\--help') 2>"$QEL_SCRATCH/err7" || status=$?
expect_eq "$status" 0 ".\\--help status"
expect_eq "$(cat "$QEL_SCRATCH/err7"; printf x)" \
  "${banner}"$'\nConverting .\\--help ......\n\nConversion completed.\n\n'x ".\\--help converted"
expect_eq "$(size "$QEL_ROOT/c/odd/--help")" 1719 ".\\--help is a 2.4 list now"

# 7. A palmtop root that does not exist.
status=0
QEL_ROOT="$QEL_SCRATCH/nowhere" "$QEL_BIN/qelcnv" 2>"$QEL_SCRATCH/err6" || status=$?
expect_eq "$status" 99 "missing root status"
grep -q "QEL_ROOT=$QEL_SCRATCH/nowhere" "$QEL_SCRATCH/err6" || fail "missing root message"

if ((failures)); then
  echo "qelcnv: $failures checks failed"
  exit 1
fi
echo "qelcnv: all checks passed"
