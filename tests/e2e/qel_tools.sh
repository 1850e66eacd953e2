#!/bin/bash
# The PC tools on host files and on a scratch palmtop root: qellist gives a
# list back byte for byte through JSON (the demo list, one QEL itself wrote
# and one with every option value and odd bytes), reads 2.2 lists as QELCNV
# converts them and refuses bad JSON without writing; qelicon turns pictures
# into icons and back, and refuses what is no icon picture. Every refusal is
# one line and a non-zero exit code, and leaves no file behind. Both keep the
# mode of a file they write over and leave a read-only one alone.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
unset QEL_ROOT QEL_CLOCK DISPLAY WAYLAND_DISPLAY
demo="$QEL_BIN/../demo/palmtop"
root="$QEL_SCRATCH/root"
cp -r "$demo" "$root"
work="$QEL_SCRATCH/work"
mkdir -p "$work"
cd "$work"

# Runs a tool; its exit status, standard output and standard error land in
# $status, $QEL_SCRATCH/out and $QEL_SCRATCH/err.
run_tool() {
  status=0
  "$@" >"$QEL_SCRATCH/out" 2>"$QEL_SCRATCH/err" || status=$?
}
# A refusal: the exit status and the one line on standard error.
expect_refusal() {
  local want_status=$1 want_line=$2
  shift 2
  run_tool "$@"
  expect_eq "$status" "$want_status" "exit status of $*"
  expect_eq "$(cat "$QEL_SCRATCH/err")" "$want_line" "message of $*"
}
round_trip() {
  run_tool "$QEL_BIN/qellist" export "$1"
  expect_eq "$status" 0 "export of $2 ($(cat "$QEL_SCRATCH/err"))"
  cp "$QEL_SCRATCH/out" "$work/trip.json"
  run_tool "$QEL_BIN/qellist" import "$work/trip.json" "$work/trip.dat"
  expect_eq "$status" 0 "import of $2 ($(cat "$QEL_SCRATCH/err"))"
  cmp -s "$1" "$work/trip.dat" || fail "$2 did not come back byte for byte"
}

# 1. Lists through JSON and back: the demo list; the same list after QEL
# moved an application and saved it; a list with every option value and
# bytes after the terminators, made here byte by byte.
round_trip "$demo/c/_dat/applst.dat" "the demo list"
cp "$demo/c/_dat/applst.dat" "$work/before.dat"
printf '%s\n' Space F7 Right Enter Esc |
  QEL_ROOT="$root" QEL_DISPLAY=headless timeout 60 "$QEL_BIN/qelrun" >/dev/null 2>&1 ||
  fail "qelrun moving an application"
cmp -s "$root/c/_dat/applst.dat" "$work/before.dat" && fail "QEL did not rewrite the list"
round_trip "$root/c/_dat/applst.dat" "the list QEL wrote"

record() {  # name path tail help options(9 printf-escaped bytes) icon-byte
  field "$1" 20; field "$2" 40; field "$3" 40; field "$4" 100
  printf "$5"
  printf "\\x$6%.0s" {1..200}
}
{
  list_header 4
  record '&All on' 'c:\a.exe' '-x' 'Help' '\x01LBDNWD\x01\x01' 00
  record 'All off' 'c:\b.exe' '' '' '\x00MCFPRE\x00\x00' 00
  record 'Odd' 'c:\c.exe' '' '' '\x02\x00\x41\x42\x43\x44\x45\x02\x02' a5
  record $'Caf\x82' 'c:\d.exe' '' '' '\x00SCFPRE\x00\x00' 00
} >"$work/odd.dat"
printf '\xff\x01' | dd of="$work/odd.dat" bs=1 seek=$((492 + 409 + 15)) conv=notrunc 2>/dev/null
printf 'ZZ' | dd of="$work/odd.dat" bs=1 seek=$((492 + 100 + 60)) conv=notrunc 2>/dev/null
round_trip "$work/odd.dat" "the list of odd bytes"
grep -q '"name": "Café"' "$work/trip.json" || fail "palmtop characters are not UTF-8 in JSON"
grep -q '"mono": 65' "$work/trip.json" || fail "an odd option byte is not kept as its number"

# 2. Showing a list; DOS paths under the root given by --root or QEL_ROOT.
run_tool "$QEL_BIN/qellist" --root "$root" show 'c:\_dat\applst.dat'
expect_eq "$status" 0 "show by a DOS path"
expect_eq "$(head -1 "$QEL_SCRATCH/out" | tr -s ' ')" "# Name Path Arguments Zoom Options Icon" \
  "table heading"
grep -q '^[12] *&Args *c:\\apps\\args.bat *one two three *80x25 *help pause ask-arguments *default$' \
  "$QEL_SCRATCH/out" || fail "table row of &Args: $(sed -n 3p "$QEL_SCRATCH/out")"
run_tool "$QEL_BIN/qellist" show "$work/odd.dat"
grep -q '^3 *Odd *c:\\c.exe *0x00 *help=0x02 mono=0x41' "$QEL_SCRATCH/out" ||
  fail "odd option bytes in the table: $(cat "$QEL_SCRATCH/out")"
QEL_ROOT="$root" run_tool "$QEL_BIN/qellist" export 'C:\_DAT\APPLST.DAT'
expect_eq "$status" 0 "export by QEL_ROOT"
sed 's/"&Hello"/"\&Howdy"/' "$QEL_SCRATCH/out" >"$work/edited.json"
run_tool "$QEL_BIN/qellist" --root "$root" import - 'c:\_dat\applst.dat' <"$work/edited.json"
expect_eq "$status" 0 "import from standard input to a DOS path ($(cat "$QEL_SCRATCH/err"))"
"$QEL_BIN/qellist" show "$root/c/_dat/applst.dat" | grep -q '^[12] *&Howdy ' ||
  fail "the edited name is not in the list"
expect_eq "$(ls "$root/c/_dat" | tr '\n' ' ')" "applst.dat applst.env " "no temporary file"

# 3. A 2.2 list reads as QELCNV converts it.
{
  field QEL.DATA 10; printf '\x02\x00'; head -c 480 /dev/zero
  field '&Memo' 20; field 'c:\memo.exe' 40; field '/n' 40; printf 'MCDPWE\x01\x01'
  printf '\x5a%.0s' {1..200}
  field 'Te&rm' 20; field 'd:\term.com' 40; field '' 40; printf 'SBFNRD\x00\x00'
  head -c 200 /dev/zero
} >"$root/c/_dat/old.dat"
run_tool "$QEL_BIN/qellist" --root "$root" export 'c:\_dat\old.dat'
expect_eq "$(cat "$QEL_SCRATCH/err")" \
  'c:\_dat\old.dat: a 2.2 list, read as QELCNV converts it; an import writes today'"'"'s format' \
  "note on a 2.2 list"
"$QEL_BIN/qellist" import "$QEL_SCRATCH/out" "$work/from-old.dat"
QEL_ROOT="$root" "$QEL_BIN/qelcnv" 'c:\_dat\old.dat' 2>/dev/null || fail "qelcnv"
cmp -s "$root/c/_dat/old.dat" "$work/from-old.dat" ||
  fail "a 2.2 list through JSON differs from what QELCNV makes of it"

# 4. Refusals of qellist: each one line, nothing written.
printf '{"applications": [\n  {"name": "a", "path": "p",\n   "options": {"zoom": "big"}}\n]}\n' \
  >"$work/bad.json"
cp "$work/odd.dat" "$work/target.dat"
expect_refusal 1 'bad.json:3: applications[0].options.zoom: "big" is not "40x16", "64x18", "80x25" or a byte 0 to 255' \
  "$QEL_BIN/qellist" import bad.json target.dat
cmp -s "$work/odd.dat" "$work/target.dat" || fail "a refused import changed the list"
printf '{"applications": [{"name": "12345678901234567890", "path": "p"}, {"path": 1}]}' \
  >"$work/two.json"
run_tool "$QEL_BIN/qellist" import two.json new.dat
expect_eq "$status" 1 "two errors: exit status"
expect_eq "$(cat "$QEL_SCRATCH/err")" 'two.json:1: applications[0].name: 20 characters; at most 19 fit
two.json:1: applications[1].name: missing
two.json:1: applications[1].path: must be a text' "two applications' errors, each once"
[[ ! -e "$work/new.dat" ]] || fail "a refused import wrote a list"
expect_refusal 1 'no.dat: cannot be read (No such file or directory)' "$QEL_BIN/qellist" show no.dat
expect_refusal 1 'bad.json: not a list file (shorter than a list header)' \
  "$QEL_BIN/qellist" show bad.json
expect_refusal 1 'c:\_dat\applst.dat: a DOS path needs the palmtop root (--root DIR or QEL_ROOT)' \
  "$QEL_BIN/qellist" show 'c:\_dat\applst.dat'
expect_refusal 2 'qellist: The following argument was not expected: extra (see qellist --help)' \
  "$QEL_BIN/qellist" show odd.dat extra
expect_refusal 2 'qellist: A subcommand is required (see qellist --help)' "$QEL_BIN/qellist"

# 5. Icons: a PBM picture to an icon file beside a program, back to PNG and
# to an icon again, and shown as text art.
printf 'P1\n3 2\n1 1 1\n1 0 1\n' >"$work/tiny.pbm"
run_tool "$QEL_BIN/qelicon" --root "$root" to-icn tiny.pbm 'c:\apps\hello.icn'
expect_eq "$status" 0 "to-icn ($(cat "$QEL_SCRATCH/err"))"
icon="$root/c/apps/hello.icn"
expect_eq "$(stat -c %s "$icon")" 200 "icon file size"
expect_eq "$(od -An -tx1 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" "01 00 01 00 2c 00 20 00" \
  "icon header"
run_tool "$QEL_BIN/qelicon" --root "$root" show 'c:\apps\hello.icn'
expect_eq "$(sed -n '16,17p' "$QEL_SCRATCH/out")" \
  "....................###.....................
....................#.#....................." "the picture centred in the art"
expect_eq "$(wc -l <"$QEL_SCRATCH/out")" 32 "32 rows of art"
run_tool "$QEL_BIN/qelicon" --root "$root" to-png 'c:\apps\hello.icn' big.png --scale 4
expect_eq "$status" 0 "to-png"
expect_eq "$(od -An -tu1 -j16 -N8 big.png | tr -s ' ' | sed 's/^ //')" "0 0 0 176 0 0 0 128" \
  "PNG of 176 x 128"
"$QEL_BIN/qelicon" --root "$root" to-png 'c:\apps\hello.icn' small.png
"$QEL_BIN/qelicon" to-icn small.png again.icn
cmp -s "$icon" again.icn || fail "icon to PNG and back is not the same icon"
# A picture as an image editor saves it: a palette PNG with a black square.
convert -size 44x32 xc:white -fill black -draw 'rectangle 2,3 5,6' -fill '#808080' \
  -draw 'point 40,30' -type palette PNG8:"$work/drawn.png"
run_tool "$QEL_BIN/qelicon" to-icn drawn.png drawn.icn --threshold 129
run_tool "$QEL_BIN/qelicon" show drawn.icn
expect_eq "$(grep -c '^\.\.####\.\{38\}$' "$QEL_SCRATCH/out")" 4 "the square of a palette PNG"
expect_eq "$(sed -n 31p "$QEL_SCRATCH/out" | cut -c41)" "#" "grey 128 is black below 129"
mkdir "$work/icons"
run_tool "$QEL_BIN/qelicon" to-icn tiny.pbm small.png icons
expect_eq "$status" 0 "several pictures into a folder"
expect_eq "$(ls icons | tr '\n' ' ')" "small.icn tiny.icn " "icons named after their pictures"
run_tool "$QEL_BIN/qelicon" show icons/tiny.icn icons/small.icn
expect_eq "$(grep -c ':$' "$QEL_SCRATCH/out")" 2 "each icon headed by its name"

# 6. Refusals of qelicon: each one line, nothing written.
printf 'P1 45 1 %s\n' "$(printf '0 %.0s' {1..45})" >"$work/wide.pbm"
printf 'GIF89a' >"$work/pic.gif"
head -c 150 /dev/zero >"$work/short.icn"
expect_refusal 1 'wide.pbm: the picture is 45 x 1 pixels; an icon holds at most 44 x 32' \
  "$QEL_BIN/qelicon" to-icn wide.pbm out.icn
expect_refusal 1 'pic.gif: not a PNG or PBM picture' "$QEL_BIN/qelicon" to-icn pic.gif out.icn
expect_refusal 1 'tiny.pbm: a picture 3 pixels wide does not fit at 42 in the icon'"'"'s 44' \
  "$QEL_BIN/qelicon" to-icn tiny.pbm out.icn --at 42,0
expect_refusal 1 'short.icn: 150 bytes; an icon file holds 200' "$QEL_BIN/qelicon" show short.icn
expect_refusal 1 'odd.dat: not an icon file (its header says 12340 x 0 pixels, not 44 x 32)' \
  "$QEL_BIN/qelicon" to-png odd.dat out.png
expect_refusal 1 'tiny.pbm: a PBM picture, not an icon file (to-icn makes an icon of it)' \
  "$QEL_BIN/qelicon" to-png tiny.pbm out.png
expect_refusal 1 'out.icn: not a folder; with several files the last one names the folder' \
  "$QEL_BIN/qelicon" to-icn tiny.pbm small.png out.icn
[[ ! -e "$work/out.icn" && ! -e "$work/out.png" ]] || fail "a refusal wrote a file"
run_tool "$QEL_BIN/qelicon" to-icn tiny.pbm wide.pbm pic.gif icons
expect_eq "$status" 1 "one good and two bad pictures"
expect_eq "$(cat "$QEL_SCRATCH/err")" 'wide.pbm: the picture is 45 x 1 pixels; an icon holds at most 44 x 32
pic.gif: not a PNG or PBM picture' "each bad picture once"
expect_eq "$(ls icons | tr '\n' ' ')" "small.icn tiny.icn " "nothing written when one picture fails"
expect_refusal 2 'qelicon: --threshold: Value 300 not in range 0 to 256 (see qelicon --help)' \
  "$QEL_BIN/qelicon" to-icn tiny.pbm out.icn --threshold 300
expect_refusal 2 'qelicon: --at takes X,Y such as 0,0, not 3' \
  "$QEL_BIN/qelicon" to-icn tiny.pbm out.icn --at 3
# The threshold's whole range: 256 makes every grey black, 257 is refused.
run_tool "$QEL_BIN/qelicon" to-icn small.png all-black.icn --threshold 256
expect_eq "$status" 0 "--threshold 256"
run_tool "$QEL_BIN/qelicon" show all-black.icn
expect_eq "$(grep -c '^#\{44\}$' "$QEL_SCRATCH/out")" 32 "--threshold 256 makes every pixel black"
rm -f all-black.icn
expect_refusal 2 'qelicon: --threshold: Value 257 not in range 0 to 256 (see qelicon --help)' \
  "$QEL_BIN/qelicon" to-icn tiny.pbm out.icn --threshold 257
# A command that is not one of the tool's is named as unknown, past the
# options before it.
expect_refusal 2 'qelicon: unknown command frob; the commands are to-icn, to-png, show (see qelicon --help)' \
  "$QEL_BIN/qelicon" frob tiny.pbm out.icn
expect_refusal 2 'qelicon: unknown command frob; the commands are to-icn, to-png, show (see qelicon --help)' \
  "$QEL_BIN/qelicon" --root "$root" frob
expect_refusal 2 'qellist: unknown command frob; the commands are show, export, import (see qellist --help)' \
  "$QEL_BIN/qellist" --root="$root" frob
expect_eq "$(ls "$work" | grep -c '^\.')" 0 "no temporary file left"

# 7. Writing keeps the mode of the file written over (a private list stays
# private, a program's icon executable) and leaves a read-only file as it
# is, as QEL's own saves do; qelicon checks every target before it writes
# any, and refuses two inputs that would make one DOS file (DOS names are
# one case).
list="$root/c/_dat/applst.dat"
chmod 600 "$list"
run_tool "$QEL_BIN/qellist" --root "$root" import edited.json 'c:\_dat\applst.dat'
expect_eq "$status" 0 "import over a private list ($(cat "$QEL_SCRATCH/err"))"
expect_eq "$(stat -c %a "$list")" 600 "the private list's mode"
chmod 755 "$icon"
run_tool "$QEL_BIN/qelicon" --root "$root" to-icn small.png 'c:\apps\HELLO.ICN'
expect_eq "$(stat -c %a "$icon") $(ls "$root/c/apps" | grep -ci '^hello.icn$')" "755 1" \
  "the executable icon's mode, under its one name"
chmod 444 "$list"
cp "$list" "$work/list-before.dat"
expect_refusal 1 'c:\_dat\applst.dat: is read-only; it stays as it is, as QEL leaves such a file' \
  "$QEL_BIN/qellist" --root "$root" import trip.json 'c:\_dat\applst.dat'
cmp -s "$list" "$work/list-before.dat" || fail "a read-only list was replaced"
expect_eq "$(stat -c %a "$list")" 444 "the read-only list's mode"
chmod 644 "$list"
cp tiny.pbm top.pbm
cp small.png TOP.png
chmod 444 again.icn
expect_refusal 1 'again.icn: is read-only; it stays as it is, as QEL leaves such a file' \
  "$QEL_BIN/qelicon" to-icn tiny.pbm again.icn
mkdir -p "$root/c/icons"
cp small.png b.png
mkdir "$root/c/icons/b.icn"
run_tool "$QEL_BIN/qelicon" --root "$root" to-icn top.pbm b.png 'c:\icons'
expect_eq "$(cat "$QEL_SCRATCH/err")" 'c:\icons\b.icn: is a folder' "a folder at the second name"
expect_eq "$status $(ls "$root/c/icons" | tr '\n' ' ')" "1 b.icn " \
  "nothing written when the second name is taken by a folder"
rmdir "$root/c/icons/b.icn"
expect_refusal 1 'TOP.png: would be written to c:\icons\TOP.icn, which DOS takes for c:\icons\top.icn, where top.pbm goes (DOS names are one case)' \
  "$QEL_BIN/qelicon" --root "$root" to-icn top.pbm TOP.png 'c:\icons'
expect_eq "$(ls -A "$root/c/icons")" "" "nothing written for names that differ only in case"
# On the PC's own file system the two names are two files.
mkdir "$work/pc-icons"
run_tool "$QEL_BIN/qelicon" to-icn top.pbm TOP.png pc-icons
expect_eq "$status $(LC_ALL=C ls pc-icons | tr '\n' ' ')" "0 TOP.icn top.icn " "two cases on the PC"
# An icon's command given a picture says which picture it is.
expect_refusal 1 'small.png: a PNG picture, not an icon file (to-icn makes an icon of it)' \
  "$QEL_BIN/qelicon" to-png small.png out.png
expect_refusal 1 'top.pbm: a PBM picture, not an icon file (to-icn makes an icon of it)' \
  "$QEL_BIN/qelicon" show top.pbm

# 8. Help for each tool and each command.
for tool in qelicon qellist; do
  run_tool "$QEL_BIN/$tool" --help
  expect_eq "$status" 0 "$tool --help"
  grep -q "Usage: $tool" "$QEL_SCRATCH/out" || fail "$tool --help says: $(cat "$QEL_SCRATCH/out")"
done
run_tool "$QEL_BIN/qelicon" to-icn --help
grep -q -- '--threshold N:INT in \[0 - 256\]=128' "$QEL_SCRATCH/out" || fail "to-icn --help lacks --threshold"
grep -q -- 'black, 0 to 256 (greys run from 0 black to 255 white' "$QEL_SCRATCH/out" ||
  fail "to-icn --help does not give the threshold's range"

if ((failures)); then
  echo "qel_tools: $failures checks failed"
  exit 1
fi
echo "qel_tools: all checks passed"
