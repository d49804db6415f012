#!/bin/sh
# Times sonaris-convert against sox on the same recording: a 10-minute
# 44100 Hz stereo recording made here with sox, converted to MOH by
# sonaris-convert and to 8 kHz mono A-law by sox, RUNS times each in turns.
# Prints the median times, their ratio and the converter's peak memory.
#
#   bench/convert-bench.sh [BUILD-DIR] [RUNS]
#
# BUILD-DIR defaults to build/ at the top of the checkout, RUNS to 7. The
# working folders go where TMPDIR points (default /tmp), as in normal use;
# the recording and the outputs stay in a scratch folder there too.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-7}
converter=$build/bin/sonaris-convert

[ -x "$converter" ] || { echo "convert-bench: no $converter; build first" >&2; exit 2; }
command -v sox >/dev/null || { echo "convert-bench: sox is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "convert-bench: /usr/bin/time (package time) is needed for the peak memory" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/convert-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
source=$scratch/recording.wav

echo "Making a 10-minute 44100 Hz stereo recording ..."
sox -R -D -n -r 44100 -c 2 -b 16 "$source" synth 600 pluck C3 pluck E4 tremolo 3 40 gain -3
echo "  $(wc -c <"$source") bytes"

now_ns() { date +%s%N; }

# timed NAME COMMAND...: runs the command, appends its wall time in seconds
# to $scratch/NAME.times and its peak memory in KiB to $scratch/NAME.memory.
timed() {
  name=$1
  shift
  start=$(now_ns)
  /usr/bin/time -f %M -o "$scratch/memory" "$@" >/dev/null 2>"$scratch/errors" || {
    echo "convert-bench: $name failed:" >&2
    cat "$scratch/errors" >&2
    exit 1
  }
  end=$(now_ns)
  echo "$start $end" | awk '{ printf "%.4f\n", ($2 - $1) / 1e9 }' >>"$scratch/$name.times"
  cat "$scratch/memory" >>"$scratch/$name.memory"
}

median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One untimed run of each, so that both start with the recording in the cache.
"$converter" -q "$source" -o "$scratch/warm.wav"
sox "$source" -r 8000 -c 1 -e a-law "$scratch/warm-sox.wav"

echo "Converting $runs times each, in turns ..."
i=1
while [ "$i" -le "$runs" ]; do
  if [ $((i % 2)) -eq 1 ]; then
    timed converter "$converter" -q "$source" -o "$scratch/moh.wav"
    timed sox sox "$source" -r 8000 -c 1 -e a-law "$scratch/sox.wav"
  else
    timed sox sox "$source" -r 8000 -c 1 -e a-law "$scratch/sox.wav"
    timed converter "$converter" -q "$source" -o "$scratch/moh.wav"
  fi
  i=$((i + 1))
done

converter_median=$(median "$scratch/converter.times")
sox_median=$(median "$scratch/sox.times")
converter_peak=$(sort -n "$scratch/converter.memory" | tail -1)
sox_peak=$(sort -n "$scratch/sox.memory" | tail -1)
ratio=$(echo "$converter_median $sox_median" | awk '{ printf "%.2f", $1 / $2 }')

echo
echo "Recording:            10 min, 44100 Hz, stereo, 16-bit ($(wc -c <"$source") bytes)"
echo "Runs:                 $runs each"
printf 'sonaris-convert MOH:  median %s s, peak memory %.1f MB\n' "$converter_median" \
  "$(echo "$converter_peak" | awk '{ print $1 / 1024 }')"
printf 'sox to A-law:         median %s s, peak memory %.1f MB\n' "$sox_median" \
  "$(echo "$sox_peak" | awk '{ print $1 / 1024 }')"
echo "Ratio (converter/sox): $ratio"
echo "Goals: ratio at most 0.50 ($(echo "$ratio" | awk '{ print ($1 <= 0.5) ? "met" : "not met" }')), peak memory under 32 MB ($(echo "$converter_peak" | awk '{ print ($1 < 32768) ? "met" : "not met" }'))"
