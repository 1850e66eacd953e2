#!/bin/bash
# The Debian package that CPack makes: its control fields (name, version,
# architecture, the libraries it depends on) and its files, which install
# under /usr with the programs executable and everything owned by root.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
build="$(cd "$QEL_BIN/.." && pwd)"
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb: skipped"; exit 77; }
out="$QEL_SCRATCH/out"
(cd "$build" && cpack -G DEB -B "$out" >"$QEL_SCRATCH/cpack.txt" 2>&1) ||
  { cat "$QEL_SCRATCH/cpack.txt"; exit 1; }
debs=("$out"/qel_*.deb)
[[ -f "${debs[0]}" ]] || { fail "no qel_*.deb in $out"; exit 1; }
deb="${debs[0]}"

field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "$(field Package)" qel "Package"
expect_eq "$(field Architecture)" "$(dpkg --print-architecture)" "Architecture"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+ ]] || fail "Version: $(field Version)"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(field Description)" ]] || fail "no Description"
depends="$(field Depends)"
for library in libc6 libpng16-16 libsdl2-2.0-0; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
expect_eq "$(field Recommends)" "dosbox, bubblewrap" "Recommends"
[[ "$(basename "$deb")" == "qel_$(field Version)_$(field Architecture).deb" ]] ||
  fail "file name $(basename "$deb")"

# The files: programs, module, data, manual pages, desktop entry and icon.
dpkg-deb -c "$deb" >"$QEL_SCRATCH/contents.txt"
for path in ./usr/bin/qel ./usr/bin/qelrun ./usr/bin/qelcnv ./usr/bin/qelcmd ./usr/bin/qel-demo \
  ./usr/lib/qel/qel-sdl.so ./usr/share/qel/palmtop/c/_dat/applst.dat ./usr/share/qel/tour.keys \
  ./usr/share/man/man1/qelrun.1.gz ./usr/share/applications/qel.desktop \
  ./usr/share/icons/hicolor/96x96/apps/qel.png; do
  grep -q " $path\$" "$QEL_SCRATCH/contents.txt" || fail "the package lacks $path"
done
grep -v ' \./usr/' "$QEL_SCRATCH/contents.txt" | grep -v ' \./$' && fail "files outside /usr"
grep -v ' root/root ' "$QEL_SCRATCH/contents.txt" && fail "files not owned by root"
grep -q '^-rwxr-xr-x .* \./usr/bin/qelrun$' "$QEL_SCRATCH/contents.txt" || fail "qelrun's mode"
grep -q '^-rwxr-xr-x .* \./usr/share/qel/palmtop/c/apps/hello.bat$' "$QEL_SCRATCH/contents.txt" ||
  fail "hello.bat's mode"

((failures == 0)) || exit 1
echo "package: all passed"
