#!/bin/sh
# Times sonaris-convert against sox in two cases and prints a table of the
# median wall, user and system times of each program, its peak memory (the
# largest resident set of any one process) and the ratio converter/sox of
# the wall-time medians:
#
#   long   a 10-minute 44100 Hz stereo recording made here with sox, turned
#          into MOH by `sonaris-convert -q SOURCE -o OUT.wav` and into 8 kHz
#          mono A-law by `sox SOURCE -r 8000 -c 1 -e a-law OUT`, RUNS times
#          each in turns after one untimed run of each.
#   batch  100 short recordings (5 to 20 s, at 8000, 16000, 22050, 44100 and
#          48000 Hz, mono and stereo, 16-bit, plucked tones) in one folder,
#          turned into MOH files by `sonaris-convert -q -j 2 FOLDER -o OUT`
#          and into 8 kHz mono A-law by sox, one process a recording, two at
#          a time through `xargs -P 2`; BATCH-RUNS times each in turns after
#          one untimed run of each.
#
# The last line says whether the goals for the long case are met: a ratio of
# at most 0.50 and a peak memory of the converter under 32 MB.
#
#   bench/convert-bench.sh [BUILD-DIR] [RUNS] [BATCH-RUNS]
#
# BUILD-DIR defaults to build/ at the top of the checkout, RUNS to 7,
# BATCH-RUNS to 3 (0 leaves the batch out). The wall time is taken from the
# clock in nanoseconds around each run; user and system time (to 10 ms) and
# peak memory come from /usr/bin/time, and for the sox batch they cover every
# sox process (their times added up, the largest one's memory). The working
# folders go where TMPDIR points (default /tmp), as in normal use; the
# recordings and the outputs stay in a scratch folder there too.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-7}
batch_runs=${3:-3}

case "$runs" in '' | *[!0-9]* | 0) echo "convert-bench: RUNS must be a positive number, not '$runs'" >&2; exit 2 ;; esac
case "$batch_runs" in '' | *[!0-9]*) echo "convert-bench: BATCH-RUNS must be a number, not '$batch_runs'" >&2; exit 2 ;; esac
[ -d "$build" ] || { echo "convert-bench: no build folder $build; build first" >&2; exit 2; }
# The runs happen inside the scratch folder, so the converter's path must not
# depend on the folder the script was called from.
converter=$(cd "$build" && pwd)/bin/sonaris-convert
[ -x "$converter" ] || { echo "convert-bench: no $converter; build first" >&2; exit 2; }
command -v sox >/dev/null || { echo "convert-bench: sox is not installed" >&2; exit 2; }
command -v xargs >/dev/null || { echo "convert-bench: xargs is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "convert-bench: /usr/bin/time (package time) is needed for the times and the peak memory" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/convert-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM
# Relative names from here on keep the xargs lines free of the blanks a
# TMPDIR may hold.
cd "$scratch"
source=recording.wav

echo "Making a 10-minute 44100 Hz stereo recording ..."
sox -R -D -n -r 44100 -c 2 -b 16 "$source" synth 600 pluck C3 pluck E4 tremolo 3 40 gain -3
source_bytes=$(wc -c <"$source" | tr -d ' ')
echo "  $source_bytes bytes"

batch_count=100
if [ "$batch_runs" -gt 0 ]; then
  echo "Making $batch_count short recordings ..."
  mkdir batch
  # Every pairing of rate and channel count comes ten times; the lengths run
  # through 5 to 20 s and the notes from C3 to G4.
  notes="C3 D3 E3 F3 G3 A3 B3 C4 D4 E4 F4 G4"
  i=0
  while [ "$i" -lt "$batch_count" ]; do
    case $((i % 5)) in
      0) rate=8000 ;;
      1) rate=16000 ;;
      2) rate=22050 ;;
      3) rate=44100 ;;
      *) rate=48000 ;;
    esac
    channels=$((i / 5 % 2 + 1))
    seconds=$((5 + i * 7 % 16))
    low=$(echo "$notes" | cut -d ' ' -f $((i % 12 + 1)))
    high=$(echo "$notes" | cut -d ' ' -f $(((i + 5) % 12 + 1)))
    name=$(printf 'batch/rec%03d.wav' "$i")
    if [ "$channels" -eq 1 ]; then
      sox -R -D -n -r "$rate" -c 1 -b 16 "$name" synth "$seconds" pluck "$low" tremolo 4 30 gain -3
    else
      sox -R -D -n -r "$rate" -c 2 -b 16 "$name" synth "$seconds" pluck "$low" pluck "$high" tremolo 4 30 gain -3
    fi
    echo "${name#batch/}" >>batch.list
    i=$((i + 1))
  done
  batch_bytes=$(cat batch/*.wav | wc -c | tr -d ' ')
  batch_seconds=$(for f in batch/*.wav; do soxi -D "$f"; done | awk '{ s += $1 } END { printf "%.0f", s }')
  echo "  $batch_bytes bytes, $batch_seconds s of sound"
fi

now_ns() { date +%s%N; }

# timed NAME COMMAND...: runs the command and appends a line to NAME.runs:
# its wall time in seconds, its user and system time in seconds and its peak
# memory in KiB.
timed() {
  name=$1
  shift
  start=$(now_ns)
  /usr/bin/time -f '%U %S %M' -o usage "$@" >/dev/null 2>errors || {
    echo "convert-bench: $name failed:" >&2
    cat errors >&2
    exit 1
  }
  end=$(now_ns)
  echo "$start $end $(tail -n 1 usage)" |
    awk '{ printf "%.4f %s %s %s\n", ($2 - $1) / 1e9, $3, $4, $5 }' >>"$name.runs"
}

# median FILE COLUMN: the median of one column of a .runs file.
median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# peak FILE: the largest peak memory of a .runs file, in KiB.
peak() {
  awk '$4 > m { m = $4 } END { print m + 0 }' "$1"
}

# row LABEL FILE: one line of the table for the runs in FILE.
row() {
  printf '  %-38s %8.3f %8.2f %8.2f %9.1f\n' "$1" "$(median "$2" 1)" "$(median "$2" 2)" \
    "$(median "$2" 3)" "$(peak "$2" | awk '{ print $1 / 1024 }')"
}

# ratio FILE FILE: the ratio of the wall-time medians of two .runs files.
ratio() {
  echo "$(median "$1" 1) $(median "$2" 1)" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2; else print "-" }'
}

# The conversions the runs time.
long_converter() { timed long-converter "$converter" -q "$source" -o moh.wav; }
long_sox() { timed long-sox sox "$source" -r 8000 -c 1 -e a-law sox.wav; }
# Each batch starts with an empty output folder.
batch_converter() {
  rm -rf batch-moh && mkdir batch-moh
  timed batch-converter "$converter" -q -j 2 batch -o batch-moh
}
batch_sox() {
  rm -rf batch-sox && mkdir batch-sox
  timed batch-sox xargs -P 2 -I '{}' sox 'batch/{}' -r 8000 -c 1 -e a-law 'batch-sox/{}' <batch.list
}

# interleave COUNT FIRST SECOND: runs FIRST and SECOND COUNT times each, in
# turns, each starting every other round.
interleave() {
  round=1
  while [ "$round" -le "$1" ]; do
    if [ $((round % 2)) -eq 1 ]; then
      "$2"
      "$3"
    else
      "$3"
      "$2"
    fi
    round=$((round + 1))
  done
}

# One untimed run of each, so that both start with the recordings in the
# cache; the warm-up's figures are dropped.
long_converter
long_sox
if [ "$batch_runs" -gt 0 ]; then
  batch_converter
  batch_sox
fi
rm -f ./*.runs

echo "Converting the 10-minute recording $runs times each, in turns ..."
interleave "$runs" long_converter long_sox
if [ "$batch_runs" -gt 0 ]; then
  echo "Converting the $batch_count short recordings $batch_runs times each, in turns ..."
  interleave "$batch_runs" batch_converter batch_sox
  for folder in batch-moh batch-sox; do
    converted=$(find "$folder" -name '*.wav' | wc -l | tr -d ' ')
    [ "$converted" -eq "$batch_count" ] ||
      { echo "convert-bench: $folder holds $converted files of $batch_count" >&2; exit 1; }
  done
fi

long_ratio=$(ratio long-converter.runs long-sox.runs)
long_peak=$(peak long-converter.runs)

echo
printf '  %-38s %8s %8s %8s %9s\n' "" "wall s" "user s" "system s" "peak MB"
echo "10 min, 44100 Hz, stereo, 16-bit ($source_bytes bytes), medians of $runs runs"
row "sonaris-convert -q (MOH)" long-converter.runs
row "sox -r 8000 -c 1 -e a-law" long-sox.runs
printf '  %-38s %8s\n' "ratio converter/sox (wall)" "$long_ratio"
if [ "$batch_runs" -gt 0 ]; then
  echo "$batch_count recordings, 5-20 s, $batch_seconds s in all ($batch_bytes bytes), medians of $batch_runs runs"
  row "sonaris-convert -q -j 2 (MOH)" batch-converter.runs
  row "sox -r 8000 -c 1 -e a-law, xargs -P 2" batch-sox.runs
  printf '  %-38s %8s\n' "ratio converter/sox (wall)" "$(ratio batch-converter.runs batch-sox.runs)"
else
  echo "Batch of $batch_count recordings left out (BATCH-RUNS 0)"
fi
echo
echo "Goals (10 min): ratio at most 0.50: $(echo "$long_ratio" | awk '{ print ($1 != "-" && $1 <= 0.5) ? "met" : "not met" }');" \
  "peak memory under 32 MB: $(echo "$long_peak" | awk '{ print ($1 < 32768) ? "met" : "not met" }')"
