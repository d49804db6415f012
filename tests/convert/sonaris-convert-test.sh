#!/bin/sh
# Runs sonaris-convert as a user does, on recordings made here with
# espeak-ng and sox: options, messages, exit codes, outputs, batches, the
# terminal and an interrupt.
#   sonaris-convert-test.sh CONVERTER SONARIS-WAVE
#
# pass never fails, so "CHECK && pass || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -u

tool=$1
wave=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-convert-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The working folders of the runs go here, where the test can see them.
TMPDIR="$work/tmp"
export TMPDIR
mkdir "$TMPDIR"
failures=0
passes=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() {
  passes=$((passes + 1))
}

# run COMMAND ARGS...: runs the converter; its status in $status, its output
# in $work/out and $work/err.
run() {
  "$tool" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
}

# expect STATUS WHICH PATTERN: the last run exited with STATUS and WHICH (out
# or err) contains PATTERN (empty: anything).
expect() {
  if [ "$status" -ne "$1" ]; then
    fail "exit status $status, expected $1 ($3)"; cat "$work/out" "$work/err"; return
  fi
  if [ -n "$3" ] && ! grep -qF -- "$3" "$work/$2"; then
    fail "std$2 lacks '$3'"; cat "$work/out" "$work/err"; return
  fi
  pass
}

# lines WHICH COUNT: the last run wrote exactly COUNT lines to WHICH.
lines() {
  actual=$(wc -l <"$work/$1")
  if [ "$actual" -ne "$2" ]; then
    fail "std$1 has $actual lines, expected $2"; cat "$work/$1"; return
  fi
  pass
}

# no_leftovers FOLDER: no temporary output (".name.XXXXXX") in FOLDER.
no_leftovers() {
  hidden=$(find "$1" -mindepth 1 -maxdepth 1 -name '.*')
  if [ -n "$hidden" ]; then
    fail "temporary files left in $1: $hidden"; return
  fi
  pass
}

# work_folders COUNT: how many working folders the runs have left.
work_folders() {
  actual=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 | wc -l)
  if [ "$actual" -ne "$1" ]; then
    fail "$actual working folders left, expected $1: $(ls -A "$TMPDIR")"; return
  fi
  pass
}

r=$work/rec
o=$work/out.d
mkdir "$r" "$o"
espeak-ng -v en -s 150 -w "$r/speech.wav" "Welcome. Your call will be answered shortly." || fail "espeak-ng"
sox -R -D -n -r 44100 -c 2 -b 16 "$r/music.wav" synth 10 pluck C3 pluck E4 pluck G4 fade 0.05 10 0.5 gain -3 \
  || fail "sox"
sox -R -D "$r/speech.wav" "$r/speech.flac" || fail "sox flac"
sox -R -D -n -r 8000 -c 1 -b 16 "$r/silent.wav" trim 0 2 || fail "sox silence"

# Help, version, wrong usage.
run --help
expect 0 out "usage: sonaris-convert"
lines err 0
run --version
expect 0 out "sonaris-convert "
version=$(sed -n 's/^sonaris-convert \([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\)$/\1/p' "$work/out")
[ -n "$version" ] && pass || fail "--version printed '$(cat "$work/out")'"
run
expect 2 err "sonaris-convert: no recording given"
expect 2 err "Try 'sonaris-convert --help' for more information."
run --frobnicate "$r/speech.wav" -o "$o/x.wav"
expect 2 err "unknown option '--frobnicate'"
run -l -15 "$r/speech.wav" -o "$o/x.wav"
expect 2 err "'-15' is no level"
run -t mp3 "$r/speech.wav" -o "$o/x.wav"
expect 2 err "'mp3' is no target"
run -d 2 "$r/speech.wav" -o "$o/x.wav"
expect 2 err "--delay needs a second recording"
run -t lun "$r/speech.wav" -o "$r/speech.wav"
expect 2 err "would replace the recording"
[ -z "$(ls "$o")" ] && pass || fail "a refused command line wrote $(ls "$o")"

# One recording for every target; inspect tells what was written.
run "$r/speech.wav" -o "$o/moh.wav"
expect 0 out "converted $r/speech.wav -> $o/moh.wav (MOH, "
lines err 0
"$wave" inspect "$o/moh.wav" >"$work/inspect" 2>&1
grep -qF "Version: $version (RAZA chunk)" "$work/inspect" && pass || { fail "MOH version"; cat "$work/inspect"; }
for target in kor kor-hq lun; do
  run -t "$target" "$r/music.wav" -o "$o/$target.out"
  expect 0 out " -> $o/$target.out ("
  "$wave" inspect "$o/$target.out" >"$work/inspect" 2>&1 && pass || { fail "inspect $target"; cat "$work/inspect"; }
done
grep -qF "Type: LUN (A-law WAVE)" "$work/inspect" && pass || fail "LUN type"
"$wave" inspect "$o/kor.out" | grep -qF "Codec: TESS_52" && pass || fail "KOR codec"
"$wave" inspect "$o/kor-hq.out" | grep -qF "Codec: PPCM_16" && pass || fail "KOR_HQ codec"
"$wave" decode "$o/kor.out" "$work/kor-decoded.wav" >/dev/null && pass || fail "decode KOR"
"$wave" decode "$o/moh.wav" "$work/moh-decoded.wav" >/dev/null && pass || fail "decode MOH"
run -t moh -b 1 -e 3.5 "$r/music.wav" -o "$o/section.wav"
expect 0 out "(MOH, 2.5 s)"
"$wave" inspect "$o/section.wav" | grep -qF "Duration: 2.500 s (20000 bytes of data)" && pass || fail "section length"

# Two recordings, a FLAC recording, an output folder.
run -t lun "$r/speech.wav" --mix "$r/music.wav" --mix-level -10 -d 0.5 -r 70 -o "$o/mix.wav"
expect 0 out "converted $r/speech.wav with $r/music.wav -> $o/mix.wav (LUN, "
run -t kor "$r/speech.flac" -o "$o/"
expect 0 out "-> $o/speech.bin (KOR, "
no_leftovers "$o"
work_folders 0

# Refused jobs: one line naming the file and the reason, exit status 1, no
# output, the working folder kept for inspection.
run -b 60 "$r/speech.wav" -o "$o/outside.wav"
expect 1 err "sonaris-convert: $r/speech.wav: the section begins at 60 s, but the prepared recording is only "
lines err 1
lines out 0
[ ! -e "$o/outside.wav" ] && pass || fail "an output for a section outside the recording"
run -t lun "$r/speech.wav" --mix "$r/music.wav" --mix-end 3 -d 10 -o "$o/late.wav"
expect 1 err "a delay of 10 s starts the second recording after channel 1's section of "
lines err 1
run -t lun "$r/speech.wav" --mix "$r/music.wav" --mix-end 2 -d 2.5 -o "$o/late.wav"
expect 1 err "a delay of 2.5 s does not fit: the second recording's section of 2 s must end within channel 1's section of "
run "$r/silent.wav" -o "$o/silent.wav"
expect 1 err "sonaris-convert: $r/silent.wav: too quiet: the recording is silent or nearly so (AdjustLevel: Level too low (5)) (log and intermediate files kept in $TMPDIR/sonaris-silent."
run "$r/missing.wav" -o "$o/missing.wav"
expect 1 err "sonaris-convert: $r/missing.wav: cannot open: No such file or directory"
lines err 1
no_leftovers "$o"
work_folders 4
rm -rf "${TMPDIR:?}"/*

# A batch: a folder with one bad recording among good ones, two at a time.
b=$work/batch-in
mkdir "$b"
cp "$r/speech.wav" "$b/a.wav"
cp "$r/music.wav" "$b/b.wav"
cp "$r/speech.flac" "$b/c.flac"
cp "$r/silent.wav" "$b/d.wav"
echo "notes" >"$b/notes.txt"
run -t kor -j 2 "$b" -o "$work/batch-out"
expect 1 out "4 recordings: 3 converted, 1 failed"
expect 1 err "sonaris-convert: $b/d.wav: too quiet"
lines err 1
lines out 4
outputs=$(cd "$work/batch-out" && echo *)
[ "$outputs" = "a.bin b.bin c.bin" ] && pass || fail "batch outputs: $outputs"
no_leftovers "$work/batch-out"
work_folders 1
ls "$TMPDIR"/sonaris-d.*/LogFile.txt >/dev/null 2>&1 && pass || fail "the failed run's log is not kept"
rm -rf "${TMPDIR:?}"/*

# Quiet: nothing but errors. Keep-work: the folder stays after a success.
run -q "$r/speech.wav" -o "$o/quiet.wav"
expect 0 out ""
lines out 0
lines err 0
run -q "$b" -o "$work/batch-quiet"
expect 1 err "sonaris-convert: $b/d.wav: too quiet"
lines out 0
lines err 1
rm -rf "${TMPDIR:?}"/*
run --keep-work "$r/speech.wav" -o "$o/kept.wav"
expect 0 out "; working folder $TMPDIR/sonaris-speech."
ls "$TMPDIR"/sonaris-speech.*/LogFile.txt >/dev/null 2>&1 && pass || fail "--keep-work kept no log"
rm -rf "${TMPDIR:?}"/*

# Not a terminal: no progress bar. A terminal: the bar with the file and
# the phase.
run "$r/music.wav" -o "$o/plain.wav"
if grep -q "$(printf '\033')" "$work/out" "$work/err"; then fail "escape sequences without a terminal"; else pass; fi
if command -v script >/dev/null 2>&1; then
  script -qec "'$tool' '$r/music.wav' -o '$o/terminal.wav'" /dev/null >"$work/terminal" 2>&1
  grep -qF "music.wav" "$work/terminal" && grep -qF "%  " "$work/terminal" && grep -qF "pre-filtering" "$work/terminal" \
    && pass || { fail "no progress bar on a terminal"; cat "$work/terminal"; }
  grep -q "$(printf '\033')\[J" "$work/terminal" && pass || fail "the bar is not cleared"
  script -qec "'$tool' -q '$r/music.wav' -o '$o/terminal-quiet.wav'" /dev/null >"$work/terminal" 2>&1
  [ ! -s "$work/terminal" ] && pass || { fail "--quiet on a terminal printed"; cat "$work/terminal"; }
else
  echo "SKIP: no 'script' to run the program on a terminal"
fi

# An interrupt: the run stops, removes its working folders and temporary
# outputs, and leaves only complete outputs.
sox -R -D -n -r 44100 -c 2 -b 16 "$r/long.wav" synth 60 pluck C3 pluck G4 gain -3 || fail "sox long"
mkdir "$work/many" "$work/many-out"
for n in 1 2 3 4 5 6 7 8; do ln -s "$r/long.wav" "$work/many/long$n.wav"; done
"$tool" -j 2 "$work/many" -o "$work/many-out" >"$work/out" 2>"$work/err" </dev/null &
pid=$!
tries=0
while [ -z "$(ls -A "$TMPDIR")" ] && [ $tries -lt 1000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
kill -INT $pid
wait $pid
status=$?
expect 130 err "sonaris-convert: interrupted"
work_folders 0
no_leftovers "$work/many-out"
for f in "$work"/many-out/*; do
  [ -e "$f" ] || continue
  "$wave" inspect "$f" >/dev/null && pass || fail "an incomplete output $f after the interrupt"
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
