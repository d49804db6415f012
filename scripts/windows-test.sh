#!/bin/sh
# Runs the Windows test suites of the cross build (scripts/windows-build.sh)
# under wine: in a wine prefix of the build folder's own (build-win/wine), with
# wine's debugging messages off and no display. One wine server stays up for
# all tests and is stopped at the end; ctest starts each test through the
# build's wine-run.
#
#   scripts/windows-test.sh [BUILD [CTEST-ARGUMENT...]]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-win}
[ $# -gt 0 ] && shift

wine=$(sed -n 's/^SONARIS_WINE:FILEPATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ ! -x "$build/wine-run" ] || [ -z "$wine" ] || [ ! -x "$wine" ]; then
  echo "windows-test.sh: no Windows build with wine in $build; run scripts/install-packages.sh as root, then scripts/windows-build.sh" >&2
  exit 1
fi
server=$(dirname "$wine")/wineserver
command -v "$server" >/dev/null 2>&1 || server=wineserver

# The prefix that the build's wine-run names: inside the build folder,
# whether it was given from here or as an absolute path.
case $build in
  /*) WINEPREFIX="$build/wine" ;;
  *) WINEPREFIX="$PWD/$build/wine" ;;
esac
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY

# One server for all tests, and wine's own services (started by wineboot,
# which also makes the prefix the first time) up before the first test: a
# service that a test started would keep the test's output open, and ctest
# would wait for it until the test's time ran out.
mkdir -p "$WINEPREFIX"
"$server" -p </dev/null >/dev/null 2>&1
trap '"$server" -k 2>/dev/null || true' EXIT INT TERM
"$wine" wineboot --init </dev/null >/dev/null 2>&1 || true

ctest --test-dir "$build" --output-on-failure -j2 "$@"
