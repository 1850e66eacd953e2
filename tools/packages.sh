# Installs the Debian packages the build, the demo and the tests need, when
# missing, and builds. Sourced by run-demo, run-tests and fuzz.

# What the demo needs: the build of the programs, the window module and the
# demo palmtop (its DOS demo assembled, run in DOSBox in a sandbox), and
# what the demo's applications run. The configure step finds the PC tools'
# header-only libraries too.
QEL_DEMO_PACKAGES=(cmake make g++ pkg-config
                   libpng-dev zlib1g-dev console-data libvterm-dev nlohmann-json3-dev libcli11-dev
                   libsdl2-dev libx11-dev libxcomposite-dev libxdamage-dev libxext-dev libxres-dev
                   nasm dosbox bubblewrap procps mtools)
# What the tests and the benchmarks need besides.
QEL_TEST_PACKAGES=(libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
                   libxtst-dev xvfb xdotool x11-utils imagemagick tmux strace
                   dosfstools dpkg-dev clang libclang-rt-14-dev file lintian)
QEL_PACKAGES=("${QEL_DEMO_PACKAGES[@]}" "${QEL_TEST_PACKAGES[@]}")

# The packages given (all of QEL_PACKAGES without arguments) that are missing.
qel_install_packages() {
  (($#)) || set -- "${QEL_PACKAGES[@]}"
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# One build folder, build/, for the demo and the tests. A folder that
# run-demo makes first is configured without the tests and benchmarks, whose
# packages it does not install; run-tests turns them on, and run-demo then
# keeps them as the folder has them, building only what the demo runs.
qel_configure() {
  echo "Configuring build/..."
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# What qel-demo runs and nothing else: the programs, the window module and
# the demo palmtop with its DOS demo. Make's lines show the progress.
qel_build_demo() {
  if [[ -f build/CMakeCache.txt ]]; then
    qel_configure
  else
    qel_configure -DQEL_TESTS=OFF -DQEL_BENCHMARKS=OFF
  fi
  echo "Building what the demo runs..."
  cmake --build build -j"$(nproc)" --target demo_parts
}

# Everything, the tests and benchmarks included.
qel_build() {
  qel_configure -DQEL_TESTS=ON -DQEL_BENCHMARKS=ON
  echo "Building everything, the tests and benchmarks included..."
  cmake --build build -j"$(nproc)"
}

# The robustness build: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the libFuzzer harnesses, in a build folder of its own. Without
# arguments it builds everything (the test suite runs in it); with targets,
# only those.
qel_build_sanitized() {
  CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQEL_SANITIZE=ON -DQEL_FUZZ=ON >/dev/null
  if (($#)); then
    cmake --build build-sanitize -j"$(nproc)" --target "$@"
  else
    cmake --build build-sanitize -j"$(nproc)"
  fi
}
