#!/bin/sh
# Runs sonaris-convert as a user does, on recordings made here with
# espeak-ng and sox (and hostile ones written byte by byte): options,
# messages, exit codes, outputs, batches, the terminal, hostile and unlucky
# inputs and outputs, and an interrupt.
#   sonaris-convert-test.sh CONVERTER SONARIS-WAVE
#
# pass never fails, so "CHECK && pass || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -u

tool=$1
wave=$2
test_name=sonaris-convert-test
# shellcheck source=tests/support/script-test.sh
. "$(dirname "$0")/../support/script-test.sh"
# The small disk mounted for the hostile runs goes before the folder.
trap 'umount "$work/hostile/small" 2>/dev/null; rm -rf "$work"' EXIT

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

# Measuring writes nothing: recordings and outputs, one row each, a file that
# cannot be read on standard error with exit status 1.
before=$(find "$o" -mindepth 1 | sort)
run --measure "$r/speech.flac" "$o/speech.bin" "$o/mix.wav" "$r/silent.wav"
expect 0 out "speech.bin"
lines out 6
lines err 0
run --measure --format json "$o/speech.bin" "$r/silent.wav"
expect 0 out "\"speech_level_dbov\": null"
grep -qF "{\"file\": \"$o/speech.bin\", \"duration_s\": " "$work/out" && pass || fail "no JSON row for KOR"
run --measure --format csv "$r/speech.wav" "$r/missing.wav"
expect 1 err "sonaris-convert: $r/missing.wav: cannot open the file"
lines out 2
[ "$(find "$o" -mindepth 1 | sort)" = "$before" ] && pass || fail "--measure wrote into $o"
work_folders 0

# A speech level: one gain under the peak level, the line says what it got;
# where the peak level holds it back, how far short it stayed.
run -t kor -l -8 --speech-level -30 "$r/speech.wav" -o "$o/speech-30.bin"
expect 0 out "(KOR, "
expect 0 out "; speech at -30.0 dBov)"
run --measure --format csv "$o/speech-30.bin"
level=$(sed -n 2p "$work/out" | cut -d, -f5)
awk -v l="$level" 'BEGIN { exit !(l > -30.4 && l < -29.6) }' && pass || fail "speech at $level dBov, not -30"
run -t kor --speech-level -20 "$r/speech.wav" -o "$o/speech-20.bin"
expect 0 out "dB short of -20.0: held at the peak level -14 dB)"
run -t kor -l -8 --match-level "$o/speech-30.bin" "$r/speech.flac" -o "$o/matched.bin"
expect 0 out "; speech at -30."
run -t kor --match-level "$r/silent.wav" "$r/speech.wav" -o "$o/none.bin"
expect 1 err "no speech to match"
[ ! -e "$o/none.bin" ] && pass || fail "an output without the reference's level"

# Refused jobs: one line naming the file and the reason, exit status 1, no
# output, the working folder kept for inspection.
run -b 60 "$r/speech.wav" -o "$o/outside.wav"
expect 1 err "sonaris-convert: $r/speech.wav: the section begins at 60 s, but the prepared recording is only "
lines err 1
lines out 0
[ ! -e "$o/outside.wav" ] && pass || fail "an output for a section outside the recording"
run -t lun "$r/speech.wav" --mix "$r/music.wav" --mix-end 3 -d 10 -o "$o/late.wav"
expect 1 err "a delay of 10 s is too long for channel 1's section of "
lines err 1
run -t lun "$r/speech.wav" --mix "$r/music.wav" --mix-end 2 -d 2.5 -o "$o/late.wav"
expect 1 err "a delay of 2.5 s does not fit: the second recording's section of 2 s must end within channel 1's section of "
run "$r/silent.wav" -o "$o/silent.wav"
expect 1 err "sonaris-convert: $r/silent.wav: too quiet: the recording is silent or nearly so (AdjustLevel: Level too low (5))"
if grep -qF "log kept" "$work/err"; then fail "a log kept by a conversion in memory"; else pass; fi
run "$r/missing.wav" -o "$o/missing.wav"
expect 1 err "sonaris-convert: $r/missing.wav: cannot open: No such file or directory"
lines err 1
no_leftovers "$o"
# Converted in memory, the refused runs leave no working folder; through the
# wizard's chain of files (--keep-work) the folder stays with its log.
work_folders 0
run --keep-work "$r/silent.wav" -o "$o/silent.wav"
expect 1 err "sonaris-convert: $r/silent.wav: too quiet: the recording is silent or nearly so (AdjustLevel: Level too low (5)) (log and intermediate files kept in $TMPDIR/sonaris-silent."
work_folders 1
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
work_folders 0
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
  grep -qF "music.wav" "$work/terminal" && grep -qF "%  " "$work/terminal" && grep -qF "filtering and rate conversion" "$work/terminal" \
    && pass || { fail "no progress bar on a terminal"; cat "$work/terminal"; }
  grep -q "$(printf '\033')\[J" "$work/terminal" && pass || fail "the bar is not cleared"
  script -qec "'$tool' -q '$r/music.wav' -o '$o/terminal-quiet.wav'" /dev/null >"$work/terminal" 2>&1
  [ ! -s "$work/terminal" ] && pass || { fail "--quiet on a terminal printed"; cat "$work/terminal"; }
else
  echo "SKIP: no 'script' to run the program on a terminal"
fi

# Hostile and unlucky inputs and outputs, class by class: each refused in
# one line that names the file, or taken with one line that says how;
# nothing replaced that should not be.
h=$work/hostile
mkdir "$h" "$h/out"
rm -rf "${TMPDIR:?}"/*

# le16 N, le32 N: N as little-endian bytes. wave_header CHANNELS RATE BITS
# DATASIZE [RIFFSIZE]: the 44 bytes that start a PCM WAVE file, with any
# sizes.
# shellcheck disable=SC2059 # the octal escapes are made to be interpreted
le16() { printf "$(printf '\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
wave_header() {
  align=$(($1 * $3 / 8))
  printf 'RIFF'; le32 "${5:-$(($4 + 36))}"; printf 'WAVEfmt '; le32 16; le16 1; le16 "$1"; le32 "$2"
  le32 $(($2 * align)); le16 "$align"; le16 "$3"; printf 'data'; le32 "$4"
}
sox -R -D -n -r 8000 -c 1 -b 16 -e signed -t raw "$h/tone.raw" synth 3 sine 440 gain -6 || fail "sox raw"
{ wave_header 1 8000 16 48000; cat "$h/tone.raw"; } >"$h/tone.wav"
run -t lun "$h/tone.wav" -o "$h/tone-lun.wav"
expect 0 out "(LUN, 3 s)"

# Rates no recording has: refused before any work. Memory stays bounded at
# the lowest rate taken, 48-fold resampling, two at a time, under a limit of
# the address space far below what the 1 Hz file once took (3 GB); the limit
# means nothing under AddressSanitizer, which reserves terabytes.
{ wave_header 2 1 8 200; head -c 200 /dev/zero; } >"$h/rate1.wav"
{ wave_header 1 4000000000 16 48000; cat "$h/tone.raw"; } >"$h/rate4g.wav"
mkdir "$h/low"
sox -R -D -n -r 1000 -c 2 -b 8 "$h/low/a.wav" synth 60 sine 50 gain -3 || fail "sox 1000 Hz"
cp "$h/low/a.wav" "$h/low/b.wav"
limited() {
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    run "$@"
  else
    # shellcheck disable=SC3045 # dash, Debian's sh, has ulimit -v
    (ulimit -v 256000 && exec "$tool" "$@") >"$work/out" 2>"$work/err" </dev/null
    status=$?
  fi
}
[ -z "${ASAN_OPTIONS:-}" ] || echo "SKIP: no memory limit under AddressSanitizer"
limited "$h/rate1.wav" -o "$h/out/rate1.wav"
expect 1 err "sonaris-convert: $h/rate1.wav: a sample rate of 1 Hz is no recording's; rates from 1000 to 768000 Hz are taken"
lines err 1
limited "$h/rate4g.wav" -o "$h/out/rate4g.wav"
expect 1 err "a sample rate of 4000000000 Hz is no recording's"
lines err 1
work_folders 0
limited -j 2 "$h/low" -o "$h/out/low"
expect 0 out "2 recordings: 2 converted"
lines err 0

# Outputs: a device and a FIFO are written into and stay what they are; a
# symbolic link leads to the file it names; a read-only file stays as it is;
# another keeps its mode; the longest name a file can have is written. The
# devices are nodes of the test's own (null and full, as /dev has them), so
# that a program that replaces its output replaces them, never the system's.
if mknod "$h/null" c 1 3 2>/dev/null && mknod "$h/full" c 1 7 2>/dev/null && : >"$h/null" 2>/dev/null; then
  run -t lun "$h/tone.wav" -o "$h/null"
  expect 0 out "-> $h/null (LUN, 3 s)"
  [ -c "$h/null" ] && pass || fail "the null device is no longer a device"
  ln -s null "$h/null-link"
  run -t lun "$h/tone.wav" -o "$h/null-link"
  expect 0 out ""
  [ -c "$h/null" ] && [ -L "$h/null-link" ] && pass || fail "the null device or its link was replaced"
else
  echo "SKIP: no device nodes can be made here"
fi
# The FIFO's reader and writer below give up after a while, so that a
# program that mistook a FIFO for a file fails the test without hanging it.
mkfifo "$h/out.fifo"
timeout 30 cat "$h/out.fifo" >"$h/from-fifo.wav" &
reader=$!
run -t lun "$h/tone.wav" -o "$h/out.fifo"
wait $reader
expect 0 out "-> $h/out.fifo (LUN, 3 s)"
[ -p "$h/out.fifo" ] && cmp -s "$h/from-fifo.wav" "$h/tone-lun.wav" && pass || fail "the FIFO did not get the file"
echo old >"$h/real.wav"
ln -s real.wav "$h/link.wav"
run -t lun "$h/tone.wav" -o "$h/link.wav"
expect 0 out ""
[ -L "$h/link.wav" ] && cmp -s "$h/real.wav" "$h/tone-lun.wav" && pass || fail "the link's file was not written"
echo old >"$h/locked.wav"
chmod 444 "$h/locked.wav"
run -t lun "$h/tone.wav" -o "$h/locked.wav"
expect 1 err "sonaris-convert: $h/tone.wav: $h/locked.wav: the file is read-only, so it is not replaced"
lines err 1
[ "$(cat "$h/locked.wav")" = old ] && [ "$(stat -c %a "$h/locked.wav")" = 444 ] && pass || fail "a read-only output changed"
echo old >"$h/private.wav"
chmod 600 "$h/private.wav"
run -t lun "$h/tone.wav" -o "$h/private.wav"
expect 0 out ""
[ "$(stat -c %a "$h/private.wav")" = 600 ] && pass || fail "the output's mode changed to $(stat -c %a "$h/private.wav")"
long=$(printf '%0251d.wav' 0)
run -t lun "$h/tone.wav" -o "$h/$long"
expect 0 out ""
cmp -s "$h/$long" "$h/tone-lun.wav" && pass || fail "a name of 255 bytes"
run "$h/tone.wav" -o "$h/tone-lun.wav/"
expect 2 err "ends in '/' as a folder does"
no_leftovers "$h"
work_folders 0

# A WAVE file written to a pipe, or left by a recorder that died: the data
# runs to the end of the file, which one line says.
sox -R -D -n -r 8000 -c 1 -b 16 -t wav - synth 3 sine 440 gain -6 2>/dev/null | cat >"$h/piped.wav"
{ wave_header 1 8000 16 4294967295 4294967295; cat "$h/tone.raw"; } >"$h/streamed.wav"
{ wave_header 1 8000 16 96000; cat "$h/tone.raw"; } >"$h/died.wav"
run -t lun "$h/piped.wav" -o "$h/out/piped.wav"
expect 0 err "sonaris-convert: $h/piped.wav: header says 2147479552 bytes, file holds 48000; using 48000"
lines err 1
run -t lun "$h/streamed.wav" -o "$h/out/streamed.wav"
expect 0 err "sonaris-convert: $h/streamed.wav: header says 4294967295 bytes, file holds 48000; using 48000"
lines err 1
cmp -s "$h/out/streamed.wav" "$h/tone-lun.wav" && pass || fail "a streamed file gives another output"
"$wave" inspect "$h/out/streamed.wav" | grep -qF "Duration: 3.000 s (24000 bytes of data)" && pass || fail "length"
# A WAVE recording is opened once, its headers looked at and its body
# read through the same handle, a streamed one too.
for recording in tone streamed; do
  strace -f -e trace=open,openat -o "$work/trace" "$tool" -q -t lun "$h/$recording.wav" -o "$h/out/traced.wav"
  opens=$(grep -c "\"$h/$recording.wav\"" "$work/trace")
  [ "$opens" -eq 1 ] && pass || fail "$recording.wav opened $opens times"
done
run -q -t lun "$h/died.wav" -o "$h/out/died.wav"
expect 0 err ""
lines err 0
cmp -s "$h/out/died.wav" "$h/tone-lun.wav" && pass || fail "a cut-off file gives another output"

# A full disk: the system's reason with the user's names; a failed run
# leaves nothing behind, so the next recording has the room it needs.
if [ -c "$h/full" ]; then
  run "$h/tone.wav" -o "$h/full"
  expect 1 err "sonaris-convert: $h/tone.wav: cannot write $h/full: No space left on device"
  lines err 1
  work_folders 0
  [ -c "$h/full" ] && pass || fail "the full device is no longer a device"
  rm -rf "${TMPDIR:?}"/*
fi
mkdir "$h/small" "$h/batch"
# Working folders on a disk with room for 64 KiB: enough for recordings
# that need no working file, a 10-second FLAC recording read through its
# decoder as well as WAVE files, the 10-second MOH file being written beside
# its output instead of in the working folder; too little for the 1.7 MB of
# that FLAC recording decoded for the file chain of --keep-work.
if mount -t tmpfs -o size=64k sonaris-test "$h/small" 2>/dev/null; then
  sox -R -D -n -r 44100 -c 2 -b 16 "$h/batch/a-big.flac" synth 10 sine 440 gain -6 || fail "sox big"
  sox -R -D -n -r 44100 -c 2 -b 16 "$h/batch/c-big.wav" synth 10 sine 440 gain -6 || fail "sox big"
  cp "$h/tone.wav" "$h/batch/b-small.wav"
  run --work-dir "$h/small" "$h/batch" -o "$h/out/batch"
  expect 0 out "converted $h/batch/a-big.flac -> "
  expect 0 out "converted $h/batch/b-small.wav -> "
  expect 0 out "converted $h/batch/c-big.wav -> "
  [ -z "$(ls -A "$h"/small)" ] && pass || fail "working files left: $(ls -R "$h/small")"
  # An hour of recording in 64 KiB of working folder: a FLAC file (57.6 MB
  # decoded) and a streamed WAVE file (sparse here), each read in place,
  # the second through to the end of the file.
  sox -R -D -n -r 8000 -c 1 -b 16 "$h/hour.flac" synth 10 sine 440 gain -6 pad 0 3590 || fail "sox hour"
  run --work-dir "$h/small" -t moh "$h/hour.flac" -o "$h/out/hour.wav"
  expect 0 out "(MOH, 85 s)"
  { wave_header 1 8000 16 4294967295 4294967295; cat "$h/tone.raw"; } >"$h/hour.wav"
  truncate -s $((44 + 3600 * 16000)) "$h/hour.wav"
  run --work-dir "$h/small" -t lun "$h/hour.wav" -o "$h/out/hour-lun.wav"
  expect 0 err "header says 4294967295 bytes, file holds 57600000; using 57600000"
  expect 0 out "(LUN, 1200 s)"
  # A streamed 24-bit WAVE file, read by the decoder in place as if its
  # sizes said what it holds: the file its honest copy gives.
  sox -R -D -n -r 32000 -c 2 -b 24 -e signed -t raw "$h/deep.raw" synth 3 sine 440 gain -6 || fail "sox raw"
  { wave_header 2 32000 24 576000; cat "$h/deep.raw"; } >"$h/deep.wav"
  { wave_header 2 32000 24 4294967295 4294967295; cat "$h/deep.raw"; } >"$h/deep-streamed.wav"
  run -t lun "$h/deep.wav" -o "$h/out/deep.wav"
  expect 0 out "(LUN, 3 s)"
  run --work-dir "$h/small" -t lun "$h/deep-streamed.wav" -o "$h/out/deep-streamed.wav"
  expect 0 err "header says 4294967295 bytes, file holds 576000; using 576000"
  cmp -s "$h/out/deep.wav" "$h/out/deep-streamed.wav" && pass || fail "a streamed 24-bit file gives another output"
  rm -f "$h/hour.flac" "$h/hour.wav"
  [ -z "$(ls -A "$h"/small)" ] && pass || fail "working files left: $(ls -R "$h/small")"
  run -k --work-dir "$h/small" "$h/batch/a-big.flac" -o "$h/out/kept.wav"
  expect 1 err "sonaris-convert: $h/batch/a-big.flac: no room left for the working files in $h/small: No space left on device"
  lines err 1
  rm -rf "${h:?}"/small/*
  # Recordings that used to fill the working folder before they were
  # refused: /dev/zero (copied up to 4 GiB), and an 8-bit WAVE file of
  # 2.2 GB (sparse here) that decodes to more than a WAVE file holds. Both
  # are refused in a working folder of 64 KiB, each for its own reason.
  run --work-dir "$h/small" -t moh /dev/zero -o "$h/out/zero.wav"
  expect 1 err "sonaris-convert: /dev/zero: not a recording: its first bytes are no sound file's"
  { wave_header 1 8000 8 2200000000; } >"$h/long8.wav"
  truncate -s 2200000044 "$h/long8.wav"
  run --work-dir "$h/small" -t moh "$h/long8.wav" -o "$h/out/long8.wav"
  expect 1 err "sonaris-convert: $h/long8.wav: too long: more than 4 GB as a 16-bit WAVE file"
  rm -f "$h/long8.wav"
  [ -z "$(ls -A "$h"/small)" ] && pass || fail "working files left: $(ls -R "$h/small")"
  umount "$h/small"
else
  echo "SKIP: no tmpfs can be mounted here for a full disk"
fi

# Messages: a duplicate format chunk in words; a cut MP3 in one line, the
# decoder's own lines silent under --quiet; a time too large; a FIFO read
# once; a missing coder before any work.
{
  printf 'RIFF'; le32 $((4 + 24 + 24 + 8 + 48000)); printf 'WAVE'
  for n in 1 2; do printf 'fmt '; le32 16; le16 1; le16 1; le32 8000; le32 16000; le16 2; le16 16; done
  printf 'data'; le32 48000; cat "$h/tone.raw"
} >"$h/two-formats.wav"
run "$h/two-formats.wav" -o "$h/out/x.wav"
expect 1 err "not a usable WAVE file: it has 2 format chunks, where one belongs (Open: Chunk positioning failed (7))"
lines err 1
{ printf '\377\373\220\144'; head -c 96 /dev/zero; } >"$h/cut.mp3"
run -q "$h/cut.mp3" -o "$h/out/x.wav"
expect 1 err "sonaris-convert: $h/cut.mp3: not a recording that can be read: no sound found in it, or it is cut short"
lines err 1
run -e 268436 "$h/tone.wav" -o "$h/out/x.wav"
expect 2 err "--end: '268436' is too large; a time can be at most 268435.455875 s"
mkfifo "$h/in.fifo"
# shellcheck disable=SC2016 # expanded by the inner shell
timeout 30 sh -c 'cat "$1" >"$2"' sh "$h/tone.wav" "$h/in.fifo" &
writer=$!
timeout 60 "$tool" -t lun "$h/in.fifo" -o "$h/out/fifo.wav" >"$work/out" 2>"$work/err" </dev/null
status=$?
wait $writer
expect 0 out "converted $h/in.fifo -> "
cmp -s "$h/out/fifo.wav" "$h/tone-lun.wav" && pass || fail "a FIFO gives another output"
mkdir "$h/bin"
cp "$tool" "$h/bin/"
"$h/bin/$(basename "$tool")" -t kor "$h/tone.wav" -o "$h/out/x.bin" >"$work/out" 2>"$work/err" </dev/null
status=$?
expect 1 err "sonaris-convert: Unable to load Tessel Coder DLL ("
lines err 1
[ ! -e "$h/out/x.bin" ] && pass || fail "an output without a coder"
work_folders 0

# The delay as the wizard's delay field takes it: sections of 6.01 s and
# 5.08 s allow 1 s (6 - 5 in whole seconds), and channel 2 is cut off at
# the end of channel 1; 2 s is refused with the limit the field gives.
sox -R -D -n -r 8000 -c 1 -b 16 "$h/first.wav" synth 6.01 sine 300 gain -6 || fail "sox first"
sox -R -D -n -r 8000 -c 1 -b 16 "$h/second.wav" synth 5.08 sine 1000 gain -6 || fail "sox second"
run -t lun "$h/first.wav" --mix "$h/second.wav" --mix-end 5.08 -d 1 -o "$h/out/delay.wav"
expect 0 err "sonaris-convert: $h/first.wav: channel 2 is cut off at the end of channel 1: the last 0.07 s of its 5.08 s section are not heard"
lines err 1
run -t lun "$h/first.wav" --mix "$h/second.wav" --mix-end 5.08 -d 2 -o "$h/out/delay2.wav"
expect 1 err "the longest delay is 1 s, in whole seconds of each section as the wizard counts them"
lines err 1
rm -rf "${TMPDIR:?}"/*

# An interrupt: the run stops, removes its working folders and temporary
# outputs, and leaves only complete outputs.
sox -R -D -n -r 44100 -c 2 -b 16 "$r/long.wav" synth 60 pluck C3 pluck G4 gain -3 || fail "sox long"
mkdir "$work/many" "$work/many-out"
for n in 1 2 3 4 5 6 7 8; do ln -s "$r/long.wav" "$work/many/long$n.wav"; done
"$tool" -j 2 "$work/many" -o "$work/many-out" >"$work/out" 2>"$work/err" </dev/null &
pid=$!
tries=0
# Interrupted once the first output is being written (a WAVE job in memory
# makes no working folder).
while [ -z "$(ls -A "$work/many-out")" ] && [ $tries -lt 1000 ]; do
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

summary
