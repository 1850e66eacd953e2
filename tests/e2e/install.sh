#!/bin/bash
# An installed QEL: `cmake --install` into a temporary prefix puts each piece
# in its place, and the installed programs run from another folder with
# nothing of the build tree: qelrun on a copy of the installed demo palmtop,
# qel-demo copying it on its first run, qelcnv, and the window module found
# from the programs' own place.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
build="$(cd "$QEL_BIN/.." && pwd)"
prefix="$QEL_SCRATCH/prefix"
cmake --install "$build" --prefix "$prefix" >"$QEL_SCRATCH/install.txt" ||
  { cat "$QEL_SCRATCH/install.txt"; exit 1; }

# Every piece in its usual place, programs executable.
for program in qel qelrun qelcnv qelcmd qel-demo qelicon qellist qelimport; do
  [[ -x "$prefix/bin/$program" ]] || fail "bin/$program is missing or not executable"
done
for file in share/qel/palmtop/c/_dat/applst.dat share/qel/palmtop/d/_sys/topcard.pcx \
  share/qel/palmtop/a/system/icons/calc.icn share/qel/tour.keys \
  share/applications/qel.desktop share/icons/hicolor/96x96/apps/qel.png \
  share/man/man1/qelrun.1.gz share/man/man1/qelcnv.1.gz share/man/man1/qelcmd.1.gz \
  share/man/man1/qel-demo.1.gz share/man/man1/qelicon.1.gz share/man/man1/qellist.1.gz \
  share/man/man1/qelimport.1.gz; do
  [[ -s "$prefix/$file" ]] || fail "$file is missing"
done
[[ -x "$prefix/share/qel/palmtop/d/dos/command.com" ]] || fail "command.com is not executable"
[[ -x "$prefix/share/qel/palmtop/c/apps/hello.bat" ]] || fail "hello.bat is not executable"
[[ ! -e "$prefix/share/qel/palmtop/.qel-demo-palmtop" ]] || fail "the build marker was installed"
if [[ -e "$QEL_BIN/qel-sdl.so" ]]; then
  [[ -e "$prefix/lib/qel/qel-sdl.so" ]] || fail "lib/qel/qel-sdl.so is missing"
  [[ ! -e "$prefix/bin/qel-sdl.so" ]] || fail "the window module is in bin/"
fi
grep -rlF "$build" "$prefix/bin/qel-demo" "$prefix/share" && fail "installed files name the build folder"
# The icon: a PNG of 96 x 96 pixels (its signature, then IHDR's width and height).
expect_eq "$(od -An -tx1 -v -N 24 "$prefix/share/icons/hicolor/96x96/apps/qel.png" | tr -d ' \n')" \
  89504e470d0a1a0a0000000d494844520000006000000060 "the icon's PNG header"
grep -qx 'Exec=qel-demo' "$prefix/share/applications/qel.desktop" || fail "desktop entry's Exec"
grep -qx 'Icon=qel' "$prefix/share/applications/qel.desktop" || fail "desktop entry's Icon"
# Applications run in QEL's window: a desktop opens no terminal for it.
grep -qx 'Terminal=false' "$prefix/share/applications/qel.desktop" || fail "desktop entry's Terminal"
zcat "$prefix/share/man/man1/qelrun.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "qelrun.1 has no exit status"

# The installed programs run alone: from an unrelated folder, with a PATH
# that leads nowhere near the build.
away="$QEL_SCRATCH/away"
mkdir -p "$away" "$QEL_SCRATCH/home"
run_installed() {
  (cd "$away" && env -i HOME="$QEL_SCRATCH/home" PATH="$prefix/bin:/usr/bin:/bin" "$@")
}

# qelrun --headless on a copy of the installed demo palmtop: the first
# application starts, shows what it got, and QEL comes back and quits.
root="$QEL_SCRATCH/root"
cp -a "$prefix/share/qel/palmtop" "$root"
rm "$root/c/_dat/applst.env"  # starts on the grid, not on the owner card
status=0
run_installed timeout 60 qelrun --headless --root "$root" <<<$'Enter\nEsc' >"$QEL_SCRATCH/out.txt" 2>&1 ||
  status=$?
expect_eq "$status" 0 "installed qelrun's exit status"
grep -q "This is hello.bat" "$QEL_SCRATCH/out.txt" || fail "hello.bat did not run: $(cat "$QEL_SCRATCH/out.txt")"
grep -q "The palmtop: zoom 80 × 25" "$QEL_SCRATCH/out.txt" || fail "hello.bat did not say its zoom"
grep -q "QEL has ended" "$QEL_SCRATCH/out.txt" || fail "QEL did not quit"

# qel-demo copies the installed demo palmtop on its first run.
status=0
run_installed timeout 60 qel-demo --headless </dev/null >"$QEL_SCRATCH/demo.txt" 2>&1 || status=$?
expect_eq "$status" 0 "installed qel-demo's exit status"
copy="$QEL_SCRATCH/home/.local/share/qel/palmtop"
cmp -s "$prefix/share/qel/palmtop/c/_dat/applst.dat" "$copy/c/_dat/applst.dat" ||
  fail "qel-demo made no copy of the installed demo palmtop: $(cat "$QEL_SCRATCH/demo.txt")"
grep -q "$prefix/share/qel/tour.keys" "$QEL_SCRATCH/demo.txt" || fail "qel-demo's hint names no installed tour"

# qelcnv runs and answers for a palmtop without a 2.2 list.
status=0
run_installed env QEL_ROOT="$root" qelcnv >/dev/null 2>&1 || status=$?
expect_eq "$status" 254 "installed qelcnv on a 2.4 list"

# A run that wants a window loads the installed module: without a desktop it
# is the module that says there is none, not a build without a window.
if [[ -e "$prefix/lib/qel/qel-sdl.so" ]]; then
  run_installed env QEL_DISPLAY=sdl qelrun --root "$root" </dev/null >"$QEL_SCRATCH/sdl.txt" 2>&1 || true
  grep -q "neither DISPLAY nor WAYLAND_DISPLAY" "$QEL_SCRATCH/sdl.txt" ||
    fail "the installed module was not loaded: $(cat "$QEL_SCRATCH/sdl.txt")"
fi

((failures == 0)) || exit 1
echo "install: all passed"
