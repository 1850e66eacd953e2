#!/bin/bash
# qelimport brings a palmtop's drives into the palmtop root: from FAT images
# made here with mkfs.fat and mcopy (a list file, an icon, a DOS program, a
# name that is not 8.3, two names that differ only in case, a device's name)
# and from a backup folder (a link out of it and a FIFO). Names DOS cannot
# hold are skipped and said why; --dry-run writes nothing; the drive's own
# files stay unless --replace; an image cut short or damaged gives one line,
# exit 1 and nothing written. Round trip: the imported palmtop starts in QEL
# and its DOS program runs in DOSBox.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
for tool in mkfs.fat mcopy mdir; do
  if ! command -v "$tool" >/dev/null && [[ ! -x "/usr/sbin/$tool" ]]; then
    echo "SKIP: $tool is not installed (Debian packages mtools, dosfstools)"
    exit 77
  fi
done
PATH="$PATH:/usr/sbin"
unset QEL_ROOT QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export MTOOLSRC=/dev/null TMPDIR="$QEL_SCRATCH/tmp"
work="$QEL_SCRATCH/work"
mkdir -p "$work" "$TMPDIR"
cd "$work"

run_import() {
  status=0
  "$QEL_BIN/qelimport" "$@" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
}
out_has() { grep -qF -- "$1" "$QEL_SCRATCH/out" || fail "$2: no [$1] in: $(cat "$QEL_SCRATCH/out")"; }
# Everything under a folder with its sizes, modes and dates, to see that
# nothing changed.
tree_state() { (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort); }

# ---- The card of drive C: an image with the palmtop's list ----
report_com="$QEL_BIN/../test-tools/dos/REPORT.COM"
mkdir -p card/_DAT card/APPS
if [[ -f "$report_com" ]]; then
  cp "$report_com" card/APPS/REPORT.COM
else
  printf '\xb8\x07\x4c\xcd\x21' >card/APPS/REPORT.COM  # ends with errorlevel 7
fi
{ printf '\x01\x00\x01\x00\x2c\x00\x20\x00'; head -c 192 /dev/zero | tr '\0' '\377'; } >card/APPS/REPORT.ICN
printf 'MZ' >card/APPS/MEMO.EXM
{
  list_header 5
  app '&Report' 'c:\apps\report.com' '7' '\x00SCFPRE\x00'
  app 'Memo' 'c:\apps\memo.exm' '' '\x00SCFPRE\x00'
  app 'Appt' 'd:\bin\appt.exe' '' '\x00SCFPRE\x00'
  app 'Gone' 'c:\apps\gone.com' '' '\x00SCFPRE\x00'
  app 'Long' 'c:\long name\x.com' '' '\x00SCFPRE\x00'
} >card/_DAT/APPLST.DAT
echo notes >card/NOTES.TXT
touch -d '1998-07-06 05:04:02' card/NOTES.TXT card/APPS/REPORT.COM
mkfs.fat -C c.img 1440 >/dev/null
mcopy -i c.img -s -m card/_DAT card/APPS card/NOTES.TXT ::/
echo long >"Long Name.txt"
mcopy -i c.img "Long Name.txt" ::/
echo device >x.txt
mcopy -i c.img x.txt ::/XON.TXT
# The directory entry's name made a device's, as no tool would write it.
offset=$(grep -obUa 'XON     TXT' c.img | head -1 | cut -d: -f1)
printf 'CON' | dd of=c.img bs=1 seek="$offset" conv=notrunc 2>/dev/null
# Two names that differ only in case: a short name that mtools marks lower
# case, and an upper-case one renamed to the same letters.
echo lower >lower.txt
mcopy -i c.img lower.txt ::/readme.txt
echo upper >upper.txt
mcopy -i c.img upper.txt ::/READMF.TXT
offset=$(grep -obUa 'READMF  TXT' c.img | head -1 | cut -d: -f1)
printf 'README' | dd of=c.img bs=1 seek="$offset" conv=notrunc 2>/dev/null
listing=$(mdir -i c.img -b ::/)
[[ "$listing" == *'::/CON.TXT'* && "$listing" == *'::/readme.txt'* && "$listing" == *'::/README.TXT'* ]] ||
  fail "the test image is not as meant: $listing"
cp c.img c.img.before

# 1. A dry run reports and writes nothing.
root="$QEL_SCRATCH/root"
mkdir -p "$root"
command_com "$root"
before=$(tree_state "$root")
run_import --root "$root" --dry-run c=c.img
expect_eq "$status" 1 "dry run with names skipped ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(tree_state "$root")" "$before" "the root after a dry run"
expect_eq "$(ls -A "$TMPDIR")" "" "private folders left after a dry run"
cmp -s c.img c.img.before || fail "the image was written"
out_has 'A dry run: nothing is written.' "dry run"
out_has 'C: from c.img (an image): 5 files and 2 new folders to take, 4 skipped, 0 kept' "dry run counts"
dry_report=$(sed 1d "$QEL_SCRATCH/out" | sed 's/ to take,/ taken,/')

# 2. The import: what DOS can hold is taken with its dates, the rest said why.
run_import --root "$root" c=c.img
expect_eq "$status" 1 "import with names skipped ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(cat "$QEL_SCRATCH/out")" "$dry_report" "the import's report against the dry run's"
out_has 'skipped C:\Long Name.txt: DOSBox sees only DOS 8.3 names, and "Long Name.txt" is not one' "long name"
out_has 'skipped C:\CON.TXT: "CON.TXT" is a DOS device'"'"'s name' "device name"
out_has 'skipped C:\README.TXT: differs from "readme.txt" only in case' "case pair"
out_has 'skipped C:\readme.txt: differs from "README.TXT" only in case' "case pair"
expect_eq "$(cd "$root/c" && find . | sort | tr '\n' ' ')" \
  ". ./APPS ./APPS/MEMO.EXM ./APPS/REPORT.COM ./APPS/REPORT.ICN ./NOTES.TXT ./_DAT ./_DAT/APPLST.DAT " \
  "the drive's files"
cmp -s "$root/c/_DAT/APPLST.DAT" card/_DAT/APPLST.DAT || fail "the list did not come byte for byte"
expect_eq "$(stat -c %Y "$root/c/NOTES.TXT")" "$(stat -c %Y card/NOTES.TXT)" "a file's date"
expect_eq "$(ls -A "$TMPDIR")" "" "private folders left after an import"
# The report: what each application's launch will do.
out_has 'The applications of c:\_dat\applst.dat (5), at their launch here:' "list report"
if command -v dosbox >/dev/null; then
  out_has '1. &Report  c:\apps\report.com: a DOS program: runs in DOSBox' "Report's launch"
else
  out_has '1. &Report  c:\apps\report.com: a DOS program, but DOS programs run in DOSBox, and dosbox is not installed' "Report's launch"
fi
out_has 'c:\apps\report.icn beside the program is offered first in the icon browser' "Report's icon"
out_has '2. Memo  c:\apps\memo.exm: an .EXM file' "Memo's launch"
out_has "3. Appt  d:\\bin\\appt.exe: a built-in application on the palmtop's own drive D:" "Appt's launch"
out_has '4. Gone  c:\apps\gone.com: missing: Bad command or file name' "Gone's launch"
out_has '5. Long  c:\long name\x.com: missing: Bad command or file name' "Long's launch"

# 3. Again: the drive has every file, which stays; with --replace each is
# written anew, and a file of the drive's own beside them stays too.
echo changed >"$root/c/NOTES.TXT"
echo mine >"$root/c/MINE.TXT"
run_import --root "$root" c=c.img
expect_eq "$status" 1 "import over the drive"
out_has '0 files and 0 new folders taken, 4 skipped, 5 kept' "nothing new"
out_has 'kept C:\NOTES.TXT: the drive has it already (--replace replaces it)' "kept file"
expect_eq "$(grep -c '^  kept ' "$QEL_SCRATCH/out")" 5 "every file kept is named"
expect_eq "$(cat "$root/c/NOTES.TXT")" changed "a kept file"
run_import --root "$root" --replace c=c.img
expect_eq "$status" 1 "--replace (the names skipped still count)"
out_has '5 files (5 replacing the drive'"'"'s) and 0 new folders taken' "replaced files"
expect_eq "$(cat "$root/c/NOTES.TXT")" notes "a replaced file"
expect_eq "$(cat "$root/c/MINE.TXT")" mine "the drive's own file"
expect_eq "$(find "$root" -name '.qelimport-*' | wc -l)" 0 "temporaries left"

# 4. A backup folder: a link out of it and a FIFO are skipped, never
# followed; a clean source is taken whole with exit 0, then kept.
mkdir -p backup/a/SYSTEM/ICONS "$QEL_SCRATCH/outside"
echo secret >"$QEL_SCRATCH/outside/secret.txt"
cp card/APPS/REPORT.ICN backup/a/SYSTEM/ICONS/TOP.ICN
ln -s "$QEL_SCRATCH/outside/secret.txt" backup/a/SECRET.TXT
ln -s "$QEL_SCRATCH/outside" backup/a/OUT
mkfifo backup/a/PIPE
run_import --root "$root" a=backup/a
expect_eq "$status" 1 "folder with a link and a FIFO"
out_has 'A: from backup/a (a folder): 1 file and 2 new folders taken, 3 skipped, 0 kept' "folder counts"
out_has 'skipped A:\SECRET.TXT: a link, which is never followed' "link out"
out_has 'skipped A:\OUT: a link, which is never followed' "link to a folder"
out_has 'skipped A:\PIPE: a FIFO, which DOS cannot hold' "FIFO"
expect_eq "$(cd "$root/a" && find . | sort | tr '\n' ' ')" ". ./SYSTEM ./SYSTEM/ICONS ./SYSTEM/ICONS/TOP.ICN " "drive A:"
rm backup/a/SECRET.TXT backup/a/OUT backup/a/PIPE
mkdir -p backup/e/DOCS
echo letter >backup/e/DOCS/LETTER.TXT
run_import --root "$root" e=backup/e
expect_eq "$status" 0 "a clean folder ($(cat "$QEL_SCRATCH/out"))"
run_import --root "$root" e=backup/e
expect_eq "$status" 1 "the same folder again"
out_has 'kept E:\DOCS\LETTER.TXT' "kept"
run_import --root "$root" --replace e=backup/e
expect_eq "$status" 0 "the same folder with --replace"

# A card imaged whole: a partition table, and the volume 1 MB in.
truncate -s 4M whole.img
mkfs.fat --offset 2048 whole.img 3072 >/dev/null
printf '\x00\x00\x00\x00\x06\x00\x00\x00\x00\x08\x00\x00\x00\x0c\x00\x00' |
  dd of=whole.img bs=1 seek=446 conv=notrunc 2>/dev/null
printf '\x55\xaa' | dd of=whole.img bs=1 seek=510 conv=notrunc 2>/dev/null
mcopy -i whole.img@@1M -s backup/e/DOCS ::/
run_import --root "$root" f=whole.img
expect_eq "$status" 0 "a card with a partition table ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(cat "$root/f/DOCS/LETTER.TXT" 2>/dev/null)" letter "drive F: from the partition"

# 5. An image cut short, one damaged, one that is no image: one line each,
# exit 1, nothing written (the good source given with it neither).
mkfs.fat -C big.img 8192 >/dev/null
head -c 3000000 /dev/urandom >big.bin
mcopy -i big.img big.bin ::/BIG.BIN
head -c 4000000 big.img >cut.img
cp c.img damaged.img
dd if=/dev/urandom of=damaged.img bs=512 seek=1 count=2 conv=notrunc 2>/dev/null
head -c 5000 /dev/urandom >noimage.img
empty="$QEL_SCRATCH/empty-root"
mkdir -p "$empty"
for bad in cut.img damaged.img noimage.img; do
  run_import --root "$empty" e=backup/e c="$bad"
  expect_eq "$status" 1 "$bad"
  expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "$bad: lines on standard error ($(cat "$QEL_SCRATCH/err"))"
  grep -q "^$bad: .*; nothing is written$" "$QEL_SCRATCH/err" || fail "$bad: $(cat "$QEL_SCRATCH/err")"
  expect_eq "$(ls -A "$empty")" "" "$bad: the root"
done
grep -q 'cut short' <("$QEL_BIN/qelimport" --root "$empty" c=cut.img 2>&1) || fail "cut.img is not called cut short"

# 6. Command lines it cannot take: 2, and one line; --help: 0.
for line in "c" "1=backup/e" "c:backup/e" "c=backup/e C=backup/e" "--bogus c=backup/e"; do
  # shellcheck disable=SC2086
  run_import --root "$empty" $line
  expect_eq "$status" 2 "command line [$line]"
  expect_eq "$(wc -l <"$QEL_SCRATCH/err")" 1 "command line [$line]: lines"
done
run_import --help
expect_eq "$status" 0 "--help"
out_has 'LETTER=SOURCE' "--help"
run_import --root "$QEL_SCRATCH/no-such-root" c=backup/e
expect_eq "$status" 1 "a root that does not exist"

# 7. Round trip: the imported palmtop starts in QEL and its DOS program runs.
if [[ -f "$report_com" ]] && command -v dosbox >/dev/null; then
  rm -f "$root/c/REPORT.TXT"
  QEL_ROOT="$root" QEL_DISPLAY=headless run_ends "launch of the imported Report" 0 "" Enter Esc
  [[ -f "$root/c/REPORT.TXT" ]] || fail "the imported DOS program did not run: $(cat "$QEL_SCRATCH/err")"
  expect_eq "$(tr -d '\r' <"$root/c/REPORT.TXT" | head -1)" "tail=[ 7]" "what it got"
else
  echo "qel_import: no round trip (no DOS test program or no dosbox)"
fi

if ((failures)); then
  echo "qel_import: $failures checks failed"
  exit 1
fi
echo "qel_import: all checks passed"
