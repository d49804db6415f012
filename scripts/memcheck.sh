#!/bin/sh
# Memory checks of whole command-line conversions with sonaris-convert:
#
#  1. valgrind (memcheck) on the conversion of a long recording (44.1 kHz
#     stereo, MINUTES long) to MOH, and to KOR with a second recording mixed
#     in (so the cut, the levels, the mixing and a coder library all run):
#     no leak, no invalid read or write, no use of an uninitialised value.
#  2. the peak memory (largest resident set) of the same MOH conversion for
#     recordings of 10 s, 10 min and 60 min: it must stay flat. Only the
#     selection that the cut holds in memory may grow with the source, and
#     for MOH that is at most 85 s of 8 kHz audio (1.36 MB); anything beyond
#     slack_kb more than that over the 10 s peak fails the check.
#  3. valgrind on the fuzz targets (built with the replay driver) over the
#     fuzzing corpus (build-fuzz/corpus when scripts/fuzz.sh has grown one,
#     else the seeds): uninitialised values that the sanitizers cannot see.
#
#   scripts/memcheck.sh [MINUTES]    MINUTES of the valgrind recording, 10 when not given
#
# Builds into build-memcheck/ (RelWithDebInfo: optimised, with line numbers
# for valgrind's stacks). The recordings are test tones made by sonaris-wave
# in a temporary folder (the 60-minute one takes 635 MB while it lasts).
# Needs valgrind and GNU time (/usr/bin/time). Exits non-zero on any valgrind
# error or a peak that grows with the source.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${SONARIS_MEMCHECK_BUILD:-"$top/build-memcheck"}
minutes=${1:-10}
case "$minutes" in
  ''|*[!0-9]*) echo "usage: $0 [MINUTES]" >&2; exit 2 ;;
esac
slack_kb=4096

if [ "$(id -u)" -eq 0 ]; then
  "$top/scripts/install-packages.sh"
else
  sudo "$top/scripts/install-packages.sh"
fi
if [ ! -x /usr/bin/time ]; then
  echo "memcheck.sh: GNU time (/usr/bin/time, Debian package 'time') is needed to measure the peak" >&2
  exit 1
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONARIS_BUILD_TESTS=OFF \
  -DSONARIS_FUZZ=ON -DSONARIS_FUZZ_LIBFUZZER=OFF >/dev/null
cmake --build "$build" --target sonaris-convert sonaris-wave fuzz_targets

convert="$build/bin/sonaris-convert"
tone="$build/bin/sonaris-wave"
work=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-memcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/jobs"

# One suppression, for a block that is no leak: sonaris-convert's
# signal-waiting thread (tools/sonaris-convert/Cleanup.cpp,
# InstallInterruptCleanup) is detached and waits in sigwait until the process
# ends, so glibc's thread-local storage block of that thread is still in use
# at exit, reachable only through the thread's own stack ("possibly lost").
# One block per process, released by the exit itself.
cat >"$work/memcheck.supp" <<'SUPPRESSION'
{
   detached-interrupt-thread-tls
   Memcheck:Leak
   match-leak-kinds: possible
   fun:calloc
   ...
   fun:_dl_allocate_tls
   ...
   fun:*InstallInterruptCleanup*
}
SUPPRESSION

status=0
# memcheck NAME COMMAND...: runs COMMAND under valgrind, shows the summary,
# or the whole report when valgrind found anything.
memcheck() {
  name=$1
  shift
  echo "== valgrind: $name"
  if valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
      --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --error-exitcode=99 \
      --suppressions="$work/memcheck.supp" --log-file="$work/$name.valgrind" "$@" >"$work/$name.out" 2>&1; then
    grep -E "ERROR SUMMARY|in use at exit|total heap usage|suppressed:" "$work/$name.valgrind" |
      sed 's/^==[0-9]*== */  /'
  else
    cat "$work/$name.out" "$work/$name.valgrind" >&2
    status=1
  fi
}

# 1. whole conversions ----------------------------------------------------------
"$tone" tone "$work/long.wav" $((minutes * 60)) 44100 2 440 >/dev/null
"$tone" tone "$work/voice.wav" 20 22050 1 700 >/dev/null
memcheck moh "$convert" -q --work-dir "$work/jobs" -t moh "$work/long.wav" -o "$work/long-moh.wav"
memcheck kor-mix "$convert" -q --work-dir "$work/jobs" -t kor -b 30 -e 2:30 "$work/long.wav" \
  --mix "$work/voice.wav" -d 10 -r 70 -o "$work/long-kor.bin"
rm -f "$work/long.wav"

# 2. peak memory ---------------------------------------------------------------
echo "== peak memory of a MOH conversion (44.1 kHz stereo source)"
first=""
for seconds in 10 600 3600; do
  "$tone" tone "$work/source.wav" "$seconds" 44100 2 440 >/dev/null
  /usr/bin/time -f "%M" -o "$work/peak" "$convert" -q --work-dir "$work/jobs" -t moh "$work/source.wav" \
    -o "$work/out.wav"
  peak=$(cat "$work/peak")
  rm -f "$work/source.wav" "$work/out.wav"
  echo "  $seconds s: $peak KB"
  if [ -z "$first" ]; then
    first=$peak
  elif [ "$peak" -gt $((first + 1360 + slack_kb)) ]; then
    echo "memcheck.sh: the peak grows with the source: $peak KB for $seconds s against $first KB for 10 s" >&2
    status=1
  fi
done

# 3. the fuzz targets over their corpus ----------------------------------------
corpus="$top/build-fuzz/corpus"
if [ ! -d "$corpus/seeds" ]; then
  corpus="$work/corpus"
  "$top/fuzz/make-seeds.sh" "$build" "$corpus/seeds"
fi
for target in fuzz_open fuzz_operations fuzz_kor_text; do
  inputs=""
  for folder in "$corpus/$target" "$corpus/seeds/$target" "$top/fuzz/regressions/$target"; do
    if [ -d "$folder" ]; then
      inputs="$inputs $folder"
    fi
  done
  # shellcheck disable=SC2086
  memcheck "$target" "$build/fuzz/$target" $inputs
done

exit $status
