# Installs the Debian packages the build and the tests need, when missing.
# Sourced by run-demo and run-tests.
QEL_PACKAGES=(cmake make g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
              libpng-dev zlib1g-dev libsdl2-dev libvterm-dev libx11-dev libxcomposite-dev libxdamage-dev
              libxext-dev libxtst-dev console-data xvfb xdotool x11-utils procps
              imagemagick dosbox bubblewrap nasm tmux strace mtools dosfstools
              nlohmann-json3-dev libcli11-dev dpkg-dev
              clang libclang-rt-14-dev file lintian)

qel_install_packages() {
  local missing=()
  for package in "${QEL_PACKAGES[@]}"; do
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

qel_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BENCHMARKS=ON >/dev/null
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

