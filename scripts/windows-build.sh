#!/bin/sh
# Cross builds the parts of Sonaris that need no Qt for 64-bit Windows with
# mingw-w64, into build-win/ (or the folder given): the wave library, the
# platform layer, the workflow, coder 2, sonaris-wave, the seven text
# libraries (their compiler is built for the build machine on the way) and
# the test suites of wave/, platform/, workflow/, output/ and start-up, which
# scripts/windows-test.sh runs under wine. Coder 1 needs spandsp and
# sonaris-convert needs libsndfile and libsoxr, none of which has a Windows
# build here; the Qt program is left out as well (see the README).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-win}

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  echo "windows-build.sh: mingw-w64 is missing; run scripts/install-packages.sh as root" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DSONARIS_BUILD_GUI=OFF \
  -DSONARIS_BUILD_TESTS=ON \
  -DSONARIS_BUILD_CONVERT=OFF \
  -DSONARIS_WERROR="${SONARIS_WERROR:-OFF}"
cmake --build "$build" -j2
echo "windows-build.sh: Windows programs and libraries in $build/bin:"
ls "$build/bin"
