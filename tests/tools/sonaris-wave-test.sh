#!/bin/sh
# Runs sonaris-wave as a support engineer would: every subcommand on real
# files, its messages and its exit codes.
#   sonaris-wave-test.sh TOOL
set -u

tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-wave-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# expect STATUS PATTERN COMMAND...: the command exits with STATUS and its
# output contains PATTERN (empty pattern: anything).
expect() {
  status=$1 pattern=$2
  shift 2
  output=$("$tool" "$@" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ]; then
    echo "FAIL: sonaris-wave $* exited $actual, expected $status"; echo "$output"
    failures=$((failures + 1)); return
  fi
  if [ -n "$pattern" ] && ! printf '%s\n' "$output" | grep -qF -- "$pattern"; then
    echo "FAIL: sonaris-wave $*: output lacks '$pattern'"; echo "$output"
    failures=$((failures + 1)); return
  fi
  passes=$((passes + 1))
}

w=$work
expect 0 "" tone "$w/stereo.wav" 2 44100 2 1000
expect 0 "allowedOps: 0x0005 IsOpen CanConvertToMono" info "$w/stereo.wav"
expect 0 "Format: formatTag 1 (PCM), channels 2, samplesPerSec 44100" info "$w/stereo.wav"
expect 0 "" ConvertToMono "$w/stereo.wav" "$w/mono.wav"
expect 0 "allowedOps: 0x01A9 IsOpen CanAdjustLevel CanConvertToEven CanFilter CanAddSpecChunk" info "$w/mono.wav"
expect 0 "" AdjustLevel "$w/mono.wav" "$w/level.wav" 2
expect 0 "" Filter "$w/level.wav" "$w/pre.wav" 3600 0 20 0
expect 0 "" ConvertToEven "$w/pre.wav" "$w/even.wav"
expect 0 "samplesPerSec 48000" info "$w/even.wav"
expect 0 "" ConvertTo8kHz "$w/even.wav" "$w/8k.wav"
expect 0 "IsOpen CanAdjustLevel CanConvertToALaw CanFilter CanAddSpecChunk" info "$w/8k.wav"
expect 0 "" Cut "$w/8k.wav" "$w/cut.wav" 0 16000
expect 0 "size      16000" info "$w/cut.wav"
expect 0 "" Mixing "$w/8k.wav" "$w/cut.wav" "$w/mix.wav" 100 8000
expect 0 "" ConvertToALaw "$w/8k.wav" "$w/alaw.wav"
expect 1 "Analyse: Format is not supported (5)" info "$w/alaw.wav"
expect 0 "" AddSpecChunk "$w/alaw.wav" "$w/moh.wav" 0x04030201
expect 1 "RAZA  offset         38  size          4" info "$w/moh.wav"

# A text file named like a WAVE file.
printf 'not a wave file\n' > "$w/text.wav"

# Announcement files: what inspect tells and what decode makes of them.
expect 0 "Type: MOH (music on hold: A-law WAVE with the version chunk)" inspect "$w/moh.wav"
expect 0 "Version: 1.2.3.4 (RAZA chunk)" inspect "$w/moh.wav"
expect 0 "Type: LUN (A-law WAVE)" inspect "$w/alaw.wav"
expect 0 "Format: A-law, 1 channel(s), 8000 Hz, 8 bit" inspect "$w/alaw.wav"
expect 0 "" ConvertToALaw "$w/cut.wav" "$w/cut-alaw.wav"
expect 0 "Duration: 1.000 s (8000 bytes of data)" inspect "$w/cut-alaw.wav"
expect 0 "" decode "$w/cut-alaw.wav" "$w/cut-decoded.wav"
expect 0 "data  offset         36  size      16000" info "$w/cut-decoded.wav"
expect 0 "samplesPerSec 8000" info "$w/cut-decoded.wav"
expect 0 "" decode "$w/moh.wav" "$w/moh-decoded.wav"
expect 0 "Format: formatTag 1 (PCM), channels 1, samplesPerSec 8000" info "$w/moh-decoded.wav"

# kor_file FILE CODEC PAYLOAD-BYTES: a header written on 2008-03-07 (a
# Friday) at 14:05, then the payload.
kor_file() {
  {
    printf '\010\003\007\005\016\005'
    head -c 30 /dev/zero
    printf '%s\000' "$2"
    head -c 146 /dev/zero
    printf 'KOR!?\247$%%&='
    head -c "$3" /dev/urandom
  } > "$1"
}
kor_file "$w/kor.bin" TESS_52 8
expect 0 "Type: KOR (voice-mail announcement, Tessel codec)" inspect "$w/kor.bin"
expect 0 "Created: 2008-03-07 14:05 (Friday)" inspect "$w/kor.bin"
expect 0 "Codec: TESS_52" inspect "$w/kor.bin"
expect 0 "Duration: 0.002 s (16 samples at 8000 Hz, at 32 kbit/s)" inspect "$w/kor.bin"
expect 0 "" decode "$w/kor.bin" "$w/kor.wav"
expect 0 "size         32" info "$w/kor.wav"
kor_file "$w/korhq.bin" PPCM_16 8
expect 0 "Type: KOR_HQ (voice-mail announcement, 16-bit PCM)" inspect "$w/korhq.bin"
expect 0 "Duration: 0.001 s (4 samples at 8000 Hz)" inspect "$w/korhq.bin"
expect 0 "" decode "$w/korhq.bin" "$w/korhq.wav"
expect 0 "size          8" info "$w/korhq.wav"
kor_file "$w/gsm.bin" GSM_610 8
expect 1 "Type: KOR file with an unknown codec" inspect "$w/gsm.bin"
expect 1 "unknown codec \"GSM_610\"" decode "$w/gsm.bin" "$w/gsm.wav"

# What is no announcement is said so, with exit status 1.
expect 1 "Type: WAVE file, not an announcement (formatTag 1, PCM)" inspect "$w/mono.wav"
expect 1 "is a WAVE file, but not A-law" decode "$w/mono.wav" "$w/none.wav"
[ -e "$w/none.wav" ] && { echo "FAIL: decode of a PCM file wrote $w/none.wav"; failures=$((failures + 1)); }
expect 1 "neither a KOR file nor a WAVE file" inspect "$w/text.wav"
expect 1 "cannot read" inspect "$w/missing.bin"
expect 1 "decode: cannot read" decode "$w/missing.bin" "$w/none.wav"

# The library's message, exit status 1.
expect 1 "Open: Cannot open file (2)" info "$w/missing.wav"
expect 1 "ConvertToMono: Illegal function call (1)" ConvertToMono "$w/mono.wav" "$w/x.wav"
expect 1 "ConvertTo8kHz: Cannot open destination file (2)" ConvertTo8kHz "$w/even.wav" "$w/even.wav"
expect 1 "GetData: Illegal parameter (2)" Cut "$w/8k.wav" "$w/cut2.wav" 16000 16000
expect 1 "AddSpecChunk: Cannot open destination file (3)" AddSpecChunk "$w/alaw.wav" "$w/no/such/dir.wav" 1
expect 1 "ExtractChunks: Illegal function call (1)" ExtractChunks "$w/mono.wav" "$w/x.wav"
expect 1 "Open: Illegal RIFF header format (3)" info "$w/text.wav"

# Wrong arguments: usage, exit status 2.
expect 2 "usage:"
expect 2 "usage:" frobnicate
expect 2 "wrong arguments" Filter "$w/8k.wav" "$w/f.wav" 3200 0 ten 0
expect 2 "INDEX runs from 0 to 32" AdjustLevel "$w/mono.wav" "$w/l.wav" 33
expect 2 "inspect takes one FILE" inspect
expect 2 "decode takes FILE DEST" decode "$w/moh.wav"
expect 0 "usage:" --help

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
