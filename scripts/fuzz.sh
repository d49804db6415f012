#!/bin/sh
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays the seed corpus, the corpus grown so far
# and the regression cases, then fuzzes each target for a bounded time.
#
#   scripts/fuzz.sh [SECONDS]     SECONDS per target, 60 when not given
#   scripts/fuzz.sh --coverage    no fuzzing: replays the corpus grown so far
#                                 through a coverage build and prints which
#                                 share of the library's lines and branches
#                                 it reaches
#
# Targets (sources in fuzz/):
#   fuzz_open        Open and Analyse on arbitrary bytes
#   fuzz_operations  every operation on whatever Open accepts, bits forced
#   fuzz_kor_text    the reading of a coder's text output into words
#
# Everything goes into build-fuzz/ (or $SONARIS_FUZZ_BUILD): the seeds, made
# with the test WAVE builder by fuzz/make-seeds.sh, in corpus/seeds/, the
# corpus each target grows in corpus/<target>/, and what a crash leaves
# (crash-*, leak-*, timeout-*, oom-*) in artifacts/<target>/. A crash input
# found is kept, small, in fuzz/regressions/<target>/; the sanitizer suite
# (scripts/sanitize.sh) replays that folder as a test.
#
# Limits, the same for every target:
#   -timeout=10          one input running longer than 10 s counts as a hang;
#                        an input normally takes well under a millisecond.
#   -rss_limit_mb=2048   the process may not grow beyond 2 GiB.
#   -malloc_limit_mb=64  no single allocation above 64 MiB. The library makes
#                        only small ones (work buffers, filter taps up to
#                        MaxFilterOrder) and GetData's, which never exceeds
#                        the body the file holds, whatever its header claims.
#   -max_len             inputs are capped (see MAX_LEN below) so that every
#                        execution stays fast; several blocks of 15360 bytes
#                        still fit into an input of fuzz_operations.
# Exits non-zero when the build fails or any target crashes, hangs, leaks or
# trips a sanitizer.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${SONARIS_FUZZ_BUILD:-"$top/build-fuzz"}
targets="fuzz_open fuzz_operations fuzz_kor_text"
seconds=${1:-60}

if [ "$(id -u)" -eq 0 ]; then
  "$top/scripts/install-packages.sh"
else
  sudo "$top/scripts/install-packages.sh"
fi

if [ "$seconds" = "--coverage" ]; then
  # The targets with the replay driver, instrumented for source coverage.
  # llvm-profdata-14 and llvm-cov-14 come with the Debian package llvm-14.
  if ! command -v llvm-cov-14 >/dev/null || ! command -v llvm-profdata-14 >/dev/null; then
    echo "$0: --coverage needs llvm-cov-14 and llvm-profdata-14 (Debian package llvm-14)" >&2
    exit 1
  fi
  coverage="$build-coverage"
  cmake -S "$top" -B "$coverage" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping -O1 -g" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
    -DSONARIS_BUILD_TESTS=OFF -DSONARIS_FUZZ=ON -DSONARIS_FUZZ_LIBFUZZER=OFF >/dev/null
  cmake --build "$coverage" --target fuzz_targets
  rm -f "$coverage"/*.profraw
  objects=""
  for target in $targets; do
    inputs=""
    for folder in "$build/corpus/$target" "$build/corpus/seeds/$target" "$top/fuzz/regressions/$target"; do
      [ -d "$folder" ] && inputs="$inputs $folder"
    done
    # shellcheck disable=SC2086
    LLVM_PROFILE_FILE="$coverage/$target.profraw" "$coverage/fuzz/$target" $inputs 2>&1 | tail -n 1
    # llvm-cov takes the first program as is and the others with -object.
    if [ -z "$objects" ]; then
      objects="$coverage/fuzz/$target"
    else
      objects="$objects -object $coverage/fuzz/$target"
    fi
  done
  llvm-profdata-14 merge -o "$coverage/corpus.profdata" "$coverage"/*.profraw
  # shellcheck disable=SC2086
  llvm-cov-14 report $objects -instr-profile="$coverage/corpus.profdata" \
    "$top/wave" "$top/workflow/OutputGeneration.cpp"
  exit 0
fi
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS] | --coverage" >&2; exit 2 ;;
esac

# The libraries get the coverage instrumentation (fuzzer-no-link) and the
# sanitizers; the targets add libFuzzer itself (fuzz/CMakeLists.txt).
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g"
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DSONARIS_BUILD_TESTS=OFF \
  -DSONARIS_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets

corpus="$build/corpus"
"$top/fuzz/make-seeds.sh" "$build" "$corpus/seeds"

ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS UBSAN_OPTIONS

failed=""
summary=""
for target in $targets; do
  case "$target" in
    fuzz_open) max_len=16384 ;;
    fuzz_operations) max_len=40000 ;;
    fuzz_kor_text) max_len=4096 ;;
  esac
  fuzzer="$build/fuzz/$target"
  grown="$corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$grown" "$artifacts"
  inputs="$grown $corpus/seeds/$target"
  if [ -d "$top/fuzz/regressions/$target" ]; then
    inputs="$inputs $top/fuzz/regressions/$target"
  fi
  options="-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -max_len=$max_len -artifact_prefix=$artifacts/ -print_final_stats=1"
  log="$build/$target.log"

  echo "== $target: replaying the corpus and the regression cases"
  # shellcheck disable=SC2086
  if ! "$fuzzer" $options -runs=0 $inputs >"$log.replay" 2>&1; then
    tail -n 40 "$log.replay"
    failed="$failed $target(replay)"
    continue
  fi

  echo "== $target: fuzzing for $seconds s"
  # shellcheck disable=SC2086
  if ! "$fuzzer" $options -max_total_time="$seconds" $inputs >"$log" 2>&1; then
    tail -n 60 "$log"
    failed="$failed $target"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  size=$(find "$grown" -type f | wc -l)
  line="$target: ${runs:-?} executions, ${coverage:-cov: ?} edges, ${features:-ft: ?} features, corpus $size files, peak ${peak:-?} MB"
  echo "$line"
  summary="$summary
$line"
done

echo "== summary$summary"
if [ -n "$failed" ]; then
  echo "fuzzing found failures in:$failed (inputs in $build/artifacts/)" >&2
  exit 1
fi
