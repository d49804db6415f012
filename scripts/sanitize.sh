#!/bin/sh
# Builds the whole project with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer and runs the whole test suite on that build,
# including the replay of the fuzzing regression cases (fuzz/regressions/).
#
#   scripts/sanitize.sh            build into build-sanitize/ and run ctest
#   CXX=g++ scripts/sanitize.sh    the same with another compiler (default clang++)
#
# Exits non-zero when the build fails, a test fails, or a sanitizer reports
# anything: every sanitizer here stops the process at its first report
# (-fno-sanitize-recover=all, halt_on_error), which fails the test it ran in.
# The only reports suppressed are leaks inside system libraries that keep
# caches for the life of the process (scripts/lsan.supp); nothing of ours is.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${SONARIS_SANITIZE_BUILD:-"$top/build-sanitize"}
cxx=${CXX:-clang++}

if [ "$(id -u)" -eq 0 ]; then
  "$top/scripts/install-packages.sh"
else
  sudo "$top/scripts/install-packages.sh"
fi

# -O1 keeps the tests quick while the reports still point at the right lines;
# -ffp-contract=off comes from the top CMakeLists.txt for every build.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g"

cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DSONARIS_FUZZ=ON >/dev/null
cmake --build "$build"

# detect_leaks: LeakSanitizer runs at the exit of every test program.
# detect_stack_use_after_return, check_initialization_order, strict_init_order:
#   the checks that AddressSanitizer leaves off by default.
# abort_on_error=0 / exitcode: a report ends the program with a failing status.
ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1:exitcode=23"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=24"
LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
