#!/bin/bash
# Palmtops that are odd in one way each: a missing drive A: or C:, a
# palmtop.ini that cannot be read (a folder, a FIFO), a command interpreter
# that is not executable, an icon directory with link loops, with 10,000
# files, or with a 1 GB file named like an icon, and a 1 GB TopCard picture.
# Each run ends as the palmtop without the oddity would, or with the stop its
# case calls for, within the loader's usual time and without a crash.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY QEL_SERVICE_LOG
export QEL_DISPLAY=headless

# A fresh palmtop root with one application, an icon directory with one icon,
# and a command interpreter.
new_root() {
  root="$QEL_SCRATCH/$1"
  rm -rf "$root"
  mkdir -p "$root/a/system/icons" "$root/c/_dat" "$root/c/apps" "$root/d/dos" "$root/d/_sys"
  {
    list_header 1
    field '&Edit' 20; field 'c:\apps\edit.bat' 40; field '' 40; field '' 100
    head -c 209 /dev/zero
  } >"$root/c/_dat/applst.dat"
  { printf '\x01\x00\x01\x00\x2c\x00\x20\x00'; head -c 192 /dev/urandom; } >"$root/a/system/icons/one.icn"
  printf '#!/bin/sh\nexit 0\n' >"$root/d/dos/command.com"
  chmod +x "$root/d/dos/command.com"
  export QEL_ROOT="$root"
}
# F3 edits the application, F10 accepts, y answers Yes to "Change Icon?",
# Esc leaves the icon browser and Esc quits.
browse_icons=(F3 F10 y Esc Esc)

# 1. No drive A: the icon browser finds no icon directory.
new_root no_a
rm -rf "$root/a"
run_ends "no drive A:" 0 "" "${browse_icons[@]}"

# 2. No drive C: no list, no settings file, nothing written.
new_root no_c
rm -rf "$root/c"
run_ends "no drive C:" 0 "" Esc
[[ ! -e "$root/c" ]] || fail "no drive C:: the drive was made"

# 3. palmtop.ini that cannot be read: the machine's defaults, and the thing
# standing at the name is left as it is.
new_root ini_folder
mkdir "$root/palmtop.ini"
run_ends "palmtop.ini a folder" 0 "" Esc
[[ -d "$root/palmtop.ini" ]] || fail "palmtop.ini a folder: replaced"
new_root ini_fifo
mkfifo "$root/palmtop.ini"
run_ends "palmtop.ini a FIFO" 0 "" Esc
[[ -p "$root/palmtop.ini" ]] || fail "palmtop.ini a FIFO: replaced"

# 4. A command interpreter that is not executable: the launch's fatal stop.
new_root no_exec
chmod -x "$root/d/dos/command.com"
run_ends "interpreter not executable" 1 "Could not load COMMAND.COM, QEL quits." Enter

# 5. Link loops in the icon directory, beside an ordinary icon.
new_root loops
ln -s loop.icn "$root/a/system/icons/loop.icn"
ln -s . "$root/a/system/icons/self"
ln -s ../icons "$root/a/system/icons/up.icn"
run_ends "link loops" 0 "" "${browse_icons[@]}"

# 6. 10,000 files in the icon directory.
new_root many
(cd "$root/a/system/icons" && seq -f 'i%05g.icn' 1 10000 | xargs touch)
run_ends "10,000 icon files" 0 "" "${browse_icons[@]}"

# 7. A 1 GB file named like an icon, and a 1 GB TopCard picture shown at the
# start (sparse files: they take no room).
new_root huge
truncate -s 1G "$root/a/system/icons/huge.icn" "$root/d/_sys/topcard.pcx"
printf 'OWNER: Big\r\nTITLE: \r\nCOMPANY: \r\nICONS: a:\\system\\icons\\\r\nTOPCARD: d:\\_sys\\topcard.pcx\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n' \
  >"$root/c/_dat/applst.env"
run_ends "1 GB files" 0 "" x F8 x "${browse_icons[@]}"

if ((failures)); then
  echo "odd environment: $failures checks failed"
  exit 1
fi
echo "odd environment: all checks passed"
