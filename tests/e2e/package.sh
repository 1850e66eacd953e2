#!/bin/bash
# The Debian package that CPack makes: its control fields (name, version,
# architecture, maintainer, the libraries it depends on, each once), its
# files, which install under /usr with the programs executable and
# everything owned by root, the copyright file and changelog Debian asks
# for, and what lintian says of it.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
build="$(cd "$QEL_BIN/.." && pwd)"
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb: skipped"; exit 77; }
out="$QEL_SCRATCH/out"

# The maintainer is whoever makes the package: without a name and an address
# no package is made, and the message says what to set.
if ! grep -q '^QEL_PACKAGE_MAINTAINER:STRING=.' "$build/CMakeCache.txt"; then
  status=0
  (cd "$build" && env -u DEBEMAIL -u DEBFULLNAME cpack -G DEB -B "$QEL_SCRATCH/nobody" \
    >"$QEL_SCRATCH/nobody.txt" 2>&1) || status=$?
  ((status != 0)) || fail "a package was made without a maintainer"
  # CMake folds the message over lines: read it as one.
  said="$(tr -s ' \n' '  ' <"$QEL_SCRATCH/nobody.txt")"
  [[ "$said" == *'Who maintains this package? Set DEBFULLNAME and DEBEMAIL (or configure with -DQEL_PACKAGE_MAINTAINER="Your Name <you@example.org>"); got ""'* ]] ||
    fail "no word on the missing maintainer: $(cat "$QEL_SCRATCH/nobody.txt")"
  compgen -G "$QEL_SCRATCH/nobody/qel_*.deb" >/dev/null && fail "a package without a maintainer"
fi

maintainer="QEL Tester <qel-tester@example.org>"
(cd "$build" && DEBFULLNAME="QEL Tester" DEBEMAIL=qel-tester@example.org \
  cpack -G DEB -B "$out" >"$QEL_SCRATCH/cpack.txt" 2>&1) ||
  { cat "$QEL_SCRATCH/cpack.txt"; exit 1; }
debs=("$out"/qel_*.deb)
[[ -f "${debs[0]}" ]] || { fail "no qel_*.deb in $out"; exit 1; }
deb="${debs[0]}"

control_field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "$(control_field Package)" qel "Package"
expect_eq "$(control_field Architecture)" "$(dpkg --print-architecture)" "Architecture"
[[ "$(control_field Version)" =~ ^[0-9]+\.[0-9]+ ]] || fail "Version: $(control_field Version)"
expect_eq "$(control_field Maintainer)" "$maintainer" "Maintainer"
[[ -n "$(control_field Description)" ]] || fail "no Description"
depends="$(control_field Depends)"
for library in libc6 libpng16-16 libsdl2-2.0-0; do
  expect_eq "$(tr ',' '\n' <<<"$depends" | grep -c "^ *$library\( \|$\)")" 1 \
    "$library in Depends ($depends)"
done
expect_eq "$(control_field Recommends)" "dosbox, bubblewrap, mtools" "Recommends"
[[ "$(basename "$deb")" == "qel_$(control_field Version)_$(control_field Architecture).deb" ]] ||
  fail "file name $(basename "$deb")"

# The files: programs, module, data, manual pages, desktop entry and icon.
dpkg-deb -c "$deb" >"$QEL_SCRATCH/contents.txt"
for path in ./usr/bin/qel ./usr/bin/qelrun ./usr/bin/qelcnv ./usr/bin/qelcmd ./usr/bin/qel-demo \
  ./usr/lib/qel/qel-sdl.so ./usr/share/qel/palmtop/c/_dat/applst.dat ./usr/share/qel/tour.keys \
  ./usr/share/man/man1/qelrun.1.gz ./usr/share/applications/qel.desktop \
  ./usr/share/icons/hicolor/96x96/apps/qel.png ./usr/share/doc/qel/copyright \
  ./usr/share/doc/qel/changelog.gz; do
  grep -q " $path\$" "$QEL_SCRATCH/contents.txt" || fail "the package lacks $path"
done
grep -v ' \./usr/' "$QEL_SCRATCH/contents.txt" | grep -v ' \./$' && fail "files outside /usr"
grep -v ' root/root ' "$QEL_SCRATCH/contents.txt" && fail "files not owned by root"
grep -q '^-rwxr-xr-x .* \./usr/bin/qelrun$' "$QEL_SCRATCH/contents.txt" || fail "qelrun's mode"
grep -q '^-rwxr-xr-x .* \./usr/share/qel/palmtop/c/apps/hello.bat$' "$QEL_SCRATCH/contents.txt" ||
  fail "hello.bat's mode"

# The changelog names the same maintainer and this version.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/qel/changelog.gz | gunzip \
  >"$QEL_SCRATCH/changelog"
expect_eq "$(head -1 "$QEL_SCRATCH/changelog")" \
  "qel ($(control_field Version)) unstable; urgency=medium" "the changelog's first line"
grep -q "^ -- $maintainer  [A-Z][a-z][a-z], [0-9][0-9] " "$QEL_SCRATCH/changelog" ||
  fail "the changelog's maintainer line: $(cat "$QEL_SCRATCH/changelog")"

# lintian finds no error and no warning but one: CPack has the package
# call ldconfig because the window module lies under /usr/lib (in QEL's own
# folder, where ldconfig finds nothing to do).
lintian --fail-on error,warning --suppress-tags maintscript-calls-ldconfig "$deb" \
  >"$QEL_SCRATCH/lintian.txt" 2>&1 || fail "lintian: $(cat "$QEL_SCRATCH/lintian.txt")"

((failures == 0)) || exit 1
echo "package: all passed"
