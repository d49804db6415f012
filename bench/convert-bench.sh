#!/bin/sh
# Times sonaris-convert against sox, case by case, in pairs of runs taken in
# turns (each program starting every other pair), and prints for every case
# the ratio converter/sox of the wall times: the median of the pairs' ratios
# and their spread (the lowest and highest pair), then a table of the median
# wall, user and system times and peak memory (the largest resident set of
# any one process) of each program. The cases:
#
#   long     a 10-minute 44100 Hz stereo recording made here with sox, turned
#            into MOH by `sonaris-convert -q SOURCE -o OUT.wav` and into
#            8 kHz mono A-law by `sox SOURCE -r 8000 -c 1 -e a-law OUT`.
#   long4    the same with `sonaris-convert -q -j 4`, the recording prepared
#            in pieces on four processors.
#   batch    BATCH-COUNT short recordings (5 to 20 s, at 8000, 16000, 22050,
#            44100 and 48000 Hz, mono and stereo, 16-bit, plucked tones) in
#            one folder, turned into MOH files by `sonaris-convert -q -j N
#            FOLDER -o OUT` and by sox, one process a recording, N at a time
#            through `xargs -P N`; once with N = 2 and once with N = the
#            number of processors.
#   single   one 1-second 44100 Hz stereo recording per process, 20
#            processes one after the other in each run.
#   version  `sonaris-convert --version` against `sox --version`, 20
#            processes in each run.
#
# Other work on the machine changes the figures: the load average (from
# /proc/loadavg) is printed before and after the runs, and the pairs' spread
# shows how much it moved them. The last lines say which goals are met.
#
#   bench/convert-bench.sh [BUILD-DIR] [RUNS] [BATCH-RUNS] [BATCH-COUNT]
#
# BUILD-DIR defaults to build/ at the top of the checkout, RUNS (pairs of the
# long, single and version cases) to 7, BATCH-RUNS (pairs of each batch) to
# 3 (0 leaves the batches out), BATCH-COUNT to 1000. The wall time is taken
# from the clock in nanoseconds around each run; user and system time (to
# 10 ms) and peak memory come from /usr/bin/time, and for the sox batch they
# cover every sox process (their times added up, the largest one's memory).
# The working folders go where TMPDIR points (default /tmp), as in normal
# use; the recordings and the outputs stay in a scratch folder there too.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-7}
batch_runs=${3:-3}
batch_count=${4:-1000}

case "$runs" in '' | *[!0-9]* | 0) echo "convert-bench: RUNS must be a positive number, not '$runs'" >&2; exit 2 ;; esac
case "$batch_runs" in '' | *[!0-9]*) echo "convert-bench: BATCH-RUNS must be a number, not '$batch_runs'" >&2; exit 2 ;; esac
case "$batch_count" in '' | *[!0-9]* | 0) echo "convert-bench: BATCH-COUNT must be a positive number, not '$batch_count'" >&2; exit 2 ;; esac
[ -d "$build" ] || { echo "convert-bench: no build folder $build; build first" >&2; exit 2; }
# The runs happen inside the scratch folder, so the converter's path must not
# depend on the folder the script was called from.
converter=$(cd "$build" && pwd)/bin/sonaris-convert
[ -x "$converter" ] || { echo "convert-bench: no $converter; build first" >&2; exit 2; }
command -v sox >/dev/null || { echo "convert-bench: sox is not installed" >&2; exit 2; }
command -v xargs >/dev/null || { echo "convert-bench: xargs is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "convert-bench: /usr/bin/time (package time) is needed for the times and the peak memory" >&2; exit 2; }
processors=$(nproc)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/convert-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM
# Relative names from here on keep the xargs lines free of the blanks a
# TMPDIR may hold.
cd "$scratch"
source=recording.wav
short=second.wav
processes=20

load() { cut -d ' ' -f 1-3 /proc/loadavg; }
echo "Load average (1, 5, 15 min) at the start: $(load), on $processors processors"

echo "Making a 10-minute 44100 Hz stereo recording ..."
sox -R -D -n -r 44100 -c 2 -b 16 "$source" synth 600 pluck C3 pluck E4 tremolo 3 40 gain -3
source_bytes=$(wc -c <"$source" | tr -d ' ')
echo "  $source_bytes bytes"
sox -R -D -n -r 44100 -c 2 -b 16 "$short" synth 1 pluck C3 pluck E4 tremolo 3 40 gain -3

if [ "$batch_runs" -gt 0 ]; then
  echo "Making $batch_count short recordings ..."
  mkdir batch
  # Every pairing of rate and channel count comes in turn; the lengths run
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
    name=$(printf 'batch/rec%04d.wav' "$i")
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

# median FILE COLUMN: the median of one column of a file.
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
  printf '    %-40s %8.3f %8.2f %8.2f %9.1f\n' "$1" "$(median "$2" 1)" "$(median "$2" 2)" \
    "$(median "$2" 3)" "$(peak "$2" | awk '{ print $1 / 1024 }')"
}

# The conversions the runs time, CASE-converter and CASE-sox.
long_converter() { timed long-converter "$converter" -q "$source" -o moh.wav; }
long_sox() { timed long-sox sox "$source" -r 8000 -c 1 -e a-law sox.wav; }
long4_converter() { timed long4-converter "$converter" -q -j 4 "$source" -o moh.wav; }
long4_sox() { timed long4-sox sox "$source" -r 8000 -c 1 -e a-law sox.wav; }
# Each batch starts with an empty output folder.
batch_converter() {
  rm -rf batch-moh && mkdir batch-moh
  timed "batch$1-converter" "$converter" -q -j "$1" batch -o batch-moh
}
batch_sox() {
  rm -rf batch-sox && mkdir batch-sox
  timed "batch$1-sox" xargs -P "$1" -I '{}' sox 'batch/{}' -r 8000 -c 1 -e a-law 'batch-sox/{}' <batch.list
}
batch2_converter() { batch_converter 2; }
batch2_sox() { batch_sox 2; }
batchn_converter() { batch_converter "$processors"; }
batchn_sox() { batch_sox "$processors"; }
# COMMAND repeated, one process after the other, as one run.
repeated() {
  what=$1
  shift
  # shellcheck disable=SC2016 # expanded by the inner shell
  timed "$what" sh -c 'n=$1; shift; while [ "$n" -gt 0 ]; do "$@" >/dev/null || exit 1; n=$((n - 1)); done' \
    sh "$processes" "$@"
}
single_converter() { repeated single-converter "$converter" -q "$short" -o single.wav; }
single_sox() { repeated single-sox sox "$short" -r 8000 -c 1 -e a-law single-sox.wav; }
version_converter() { repeated version-converter "$converter" --version; }
version_sox() { repeated version-sox sox --version; }

# pairs CASE COUNT: runs CASE_converter and CASE_sox COUNT times each, in
# turns, each starting every other pair, after one untimed pair; the ratio
# of each pair goes to CASE.ratios.
pairs() {
  "$1_converter"
  "$1_sox"
  rm -f "$1-converter.runs" "$1-sox.runs" "$1.ratios"
  case $1 in batch2) label=batch2 ;; batchn) label=batch$processors ;; *) label=$1 ;; esac
  pair=1
  while [ "$pair" -le "$2" ]; do
    if [ $((pair % 2)) -eq 1 ]; then
      "$1_converter"
      "$1_sox"
    else
      "$1_sox"
      "$1_converter"
    fi
    echo "$(tail -n 1 "$label-converter.runs" | cut -d ' ' -f 1) $(tail -n 1 "$label-sox.runs" | cut -d ' ' -f 1)" |
      awk '{ printf "%.4f\n", ($2 > 0 ? $1 / $2 : 0) }' >>"$1.ratios"
    pair=$((pair + 1))
  done
}

# ratio CASE: "median (lowest-highest)" of the pairs' ratios.
ratio() {
  printf '%.2f (%.2f-%.2f)' "$(median "$1.ratios" 1)" "$(sort -n "$1.ratios" | head -n 1)" \
    "$(sort -n "$1.ratios" | tail -n 1)"
}

# report CASE LABEL CONVERTER-LABEL SOX-LABEL RUNS-PREFIX
report() {
  echo "  $2"
  printf '    %-40s %s\n' "ratio converter/sox (wall), median (range)" "$(ratio "$1")"
  row "$3" "$5-converter.runs"
  row "$4" "$5-sox.runs"
}

echo "Converting in pairs, in turns: the 10-minute recording $runs times ..."
pairs long "$runs"
echo "  the 10-minute recording on 4 processors, $runs times ..."
pairs long4 "$runs"
echo "  one 1-second recording per process, $processes processes a run, $runs times ..."
pairs single "$runs"
echo "  --version, $processes processes a run, $runs times ..."
pairs version "$runs"
if [ "$batch_runs" -gt 0 ]; then
  echo "  the $batch_count short recordings, 2 at a time, $batch_runs times ..."
  pairs batch2 "$batch_runs"
  echo "  the $batch_count short recordings, $processors at a time, $batch_runs times ..."
  pairs batchn "$batch_runs"
  for folder in batch-moh batch-sox; do
    converted=$(find "$folder" -name '*.wav' | wc -l | tr -d ' ')
    [ "$converted" -eq "$batch_count" ] ||
      { echo "convert-bench: $folder holds $converted files of $batch_count" >&2; exit 1; }
  done
fi
echo "Load average (1, 5, 15 min) at the end: $(load)"

echo
printf '    %-40s %8s %8s %8s %9s\n' "" "wall s" "user s" "system s" "peak MB"
report long "10 min, 44100 Hz, stereo, 16-bit ($source_bytes bytes), $runs pairs" \
  "sonaris-convert -q (MOH)" "sox -r 8000 -c 1 -e a-law" long
report long4 "the same on 4 processors (-j 4), $runs pairs" \
  "sonaris-convert -q -j 4 (MOH)" "sox -r 8000 -c 1 -e a-law" long4
report single "1 s, 44100 Hz, stereo, $processes processes one after another, $runs pairs" \
  "sonaris-convert -q (MOH)" "sox -r 8000 -c 1 -e a-law" single
report version "--version, $processes processes one after another, $runs pairs" \
  "sonaris-convert --version" "sox --version" version
if [ "$batch_runs" -gt 0 ]; then
  report batch2 "$batch_count recordings, 5-20 s, $batch_seconds s in all ($batch_bytes bytes), 2 at a time, $batch_runs pairs" \
    "sonaris-convert -q -j 2 (MOH)" "sox, xargs -P 2" batch2
  report batchn "the same, $processors at a time, $batch_runs pairs" \
    "sonaris-convert -q -j $processors (MOH)" "sox, xargs -P $processors" "batch$processors"
else
  echo "  Batches left out (BATCH-RUNS 0)"
fi

# goal CASE LIMIT TEXT: whether the median ratio of CASE is at most LIMIT.
goal() {
  printf '  %-48s %s\n' "$3:" "$(median "$1.ratios" 1 | awk -v l="$2" '{ print ($1 <= l) ? "met" : "not met" }')"
}
long_peak=$(peak long-converter.runs)
echo
echo "Goals (median ratios):"
goal long 0.25 "10 min at most 0.25 of sox"
goal long4 0.10 "10 min on 4 processors at most 0.10 of sox"
printf '  %-48s %s\n' "10 min peak memory under 32 MB:" "$(echo "$long_peak" | awk '{ print ($1 < 32768) ? "met" : "not met" }')"
goal single 1.00 "1 s per process no slower than sox"
if [ "$batch_runs" -gt 0 ]; then
  goal batch2 0.40 "batch, 2 at a time, at most 0.40 of sox"
  goal batchn 0.50 "batch, $processors at a time, at most 0.50 of sox"
fi
