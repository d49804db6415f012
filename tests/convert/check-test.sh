#!/bin/sh
# sonaris-convert --check and sonaris-wave inspect on files the converter
# writes for every target and on copies damaged in one way each: the lines
# that say what passed and why an item failed, and the exit codes.
#   check-test.sh CONVERTER SONARIS-WAVE
#
# pass never fails, so "CHECK && pass || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -u

tool=$1
wave=$2
test_name=sonaris-check-test
# shellcheck source=tests/support/script-test.sh
. "$(dirname "$0")/../support/script-test.sh"

# check STATUS PATTERN ARGS...: sonaris-convert ARGS exits with STATUS and
# its output holds PATTERN.
check() {
  want=$1
  pattern=$2
  shift 2
  "$tool" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  if [ "$status" -ne "$want" ]; then
    fail "exit status $status, expected $want: $*"; cat "$work/out" "$work/err"; return
  fi
  if ! cat "$work/out" "$work/err" | grep -qF -- "$pattern"; then
    fail "no '$pattern' from $*"; cat "$work/out" "$work/err"; return
  fi
  pass
}

# patch FILE OFFSET HEX...: overwrites bytes of FILE from OFFSET.
patch() {
  file=$1
  offset=$2
  shift 2
  for byte in "$@"; do
    # shellcheck disable=SC2059
    printf "\\$(printf '%03o' "0x$byte")" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
    offset=$((offset + 1))
  done
}

w=$work/files
mkdir "$w"
"$wave" tone "$w/tone.wav" 3 16000 1 >/dev/null || fail "tone"
for target in moh kor kor-hq lun; do
  "$tool" -q -t "$target" -l -24 "$w/tone.wav" -o "$w/good-$target.bin" || fail "converting to $target"
done

# Good files pass, with or without the target named.
check 0 "Check: $w/good-moh.bin as MOH: ready for the telephone system" --check "$w/good-moh.bin"
check 0 "ok       Version chunk: RAZA, program version" --check "$w/good-moh.bin"
check 0 "ok       Format: KOR file with the codec TESS_52, as KOR needs" --check -t kor "$w/good-kor.bin"
check 0 "ok       Duration: 3.000 s, within the 180 s that KOR_HQ takes" --check "$w/good-kor-hq.bin"
check 0 "ok       Chunks: only fmt and data, as LUN needs" --check "$w/good-lun.bin"
check 0 "as LUN: ready" --check "$w/good-moh.bin" "$w/good-kor.bin" "$w/good-kor-hq.bin" "$w/good-lun.bin"
check 0 "" --check --name-length 12 "$w/good-moh.bin"
check 0 "ok       Speech level: -2" --check "$w/good-kor-hq.bin"

# Damaged in one way each: exit 1 and the reason.
cp "$w/good-moh.bin" "$w/rate.wav"
patch "$w/rate.wav" 24 80 3E
check 1 "WARNING  Format: 16000 Hz instead of 8000 Hz" --check "$w/rate.wav"
head -c 20000 "$w/good-lun.bin" >"$w/cut.wav"
check 1 "WARNING  Size: the data ends after 19954 of the 24000 bytes its header announces" --check "$w/cut.wav"
cp "$w/good-kor-hq.bin" "$w/month.bin"
patch "$w/month.bin" 1 0D
check 1 "WARNING  KOR header: the field month holds 13 instead of 1-12" --check "$w/month.bin"
check 1 "WARNING  Format: a KOR_HQ file, not MOH" --check -t moh "$w/good-kor-hq.bin"
check 1 "WARNING  Format: a LUN file, not KOR" --check -t kor "$w/good-lun.bin"
check 1 "WARNING  Format: a KOR_HQ file, not KOR" --check -t kor "$w/good-kor-hq.bin"
check 1 "WARNING  Version chunk: missing" --check -t moh "$w/good-lun.bin"
"$wave" tone "$w/long.wav" 86 8000 1 >/dev/null || fail "long tone"
"$wave" ConvertToALaw "$w/long.wav" "$w/long-alaw.wav" >/dev/null || fail "long A-law"
"$wave" AddSpecChunk "$w/long-alaw.wav" "$w/long-moh.wav" 1 >/dev/null || fail "long MOH"
check 1 "WARNING  Duration: 86.000 s, longer than the 85 s that MOH takes" --check "$w/long-moh.wav"
cp "$w/good-lun.bin" "$w/hold music.wav"
check 1 "WARNING  Name: \"hold music.wav\" holds a space" --check "$w/hold music.wav"
check 1 "WARNING  Name: \"good-moh.bin\" has 12 characters" --check --name-length 11 "$w/good-moh.bin"
# One bad file among good ones makes the run fail; every file is listed.
check 1 "good-lun.bin as LUN: ready" --check "$w/rate.wav" "$w/good-lun.bin"
check 1 "WARNING  Format: neither a WAVE file nor a KOR file" --check "$w/cut.wav" /etc/hostname
check 1 "cannot be read" --check "$w/missing.wav"
check 2 "--check needs the files to check" --check
check 2 "is no name length" --check --name-length 0 "$w/good-moh.bin"

# inspect shows the same list; its exit status still says only whether the
# file is an announcement.
"$wave" inspect "$w/month.bin" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] && grep -qF "WARNING  KOR header: the field month holds 13 instead of 1-12" "$work/out" \
  && pass || { fail "inspect of a damaged KOR header: exit $status"; cat "$work/out"; }
"$wave" inspect "$w/good-moh.bin" >"$work/out" 2>&1
grep -qF "ok       Format: 8000 Hz mono A-law, as MOH needs" "$work/out" && pass || { fail "inspect of MOH"; cat "$work/out"; }

summary
