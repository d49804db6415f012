#!/bin/sh
# Sets everything up, builds, and then runs Sonaris or its tests.
#
#   ./sonaris.sh run          build and start the wizard; without a display, the demo below
#   ./sonaris.sh demo [FILE [TARGET]]  build and convert FILE (or a spoken greeting) on the command line
#   ./sonaris.sh test         build and run the whole test suite
#   ./sonaris.sh bench        build and run the benchmarks
set -eu

top=$(cd "$(dirname "$0")" && pwd)
build="$top/build"

setup() {
  if [ "$(id -u)" -eq 0 ]; then
    "$top/scripts/install-packages.sh"
  else
    sudo "$top/scripts/install-packages.sh"
  fi
}

compile() {
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$build"
}

command=${1:-run}
[ $# -gt 0 ] && shift

case "$command" in
  run)
    setup
    compile
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec "$build/bin/sonaris"
    fi
    echo "No display to open the wizard on: running the command-line demonstration instead (./sonaris.sh demo)."
    exec "$top/scripts/demo.sh" "$build" "$@"
    ;;
  demo)
    setup
    compile
    exec "$top/scripts/demo.sh" "$build" "$@"
    ;;
  test)
    setup
    compile
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  bench)
    setup
    compile -DSONARIS_BUILD_BENCHMARKS=ON
    "$build/bench/wave_bench" "$@"
    "$build/bench/speech_bench"
    "$top/bench/convert-bench.sh" "$build"
    ;;
  *)
    echo "usage: $0 run | demo [FILE [TARGET]] | test | bench" >&2
    exit 2
    ;;
esac
