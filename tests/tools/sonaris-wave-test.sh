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

# Hostile and unlucky files.
# patch32 FILE OFFSET VALUE: overwrites the 32-bit little-endian field at OFFSET.
patch32() {
  v=$3
  # shellcheck disable=SC2059 # the octal escapes are made to be interpreted
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# length FILE: its size in bytes.
length() { wc -c < "$1" | tr -d ' '; }

# A header that claims ten times the body the file holds: what is written
# states what it holds, not what the source claimed.
expect 0 "" tone "$w/short.wav" 1 8000 1
patch32 "$w/short.wav" 40 160000
expect 0 "Data: header says 160000 bytes, file holds 16000" info "$w/short.wav"
for op in ConvertToALaw AdjustLevel Filter AddSpecChunk Mixing ExtractChunks; do
  case $op in
    ConvertToALaw) args="" ;;
    AdjustLevel) args="2" ;;
    Filter) args="3200 0 10 0" ;;
    AddSpecChunk) args="7" ;;
    Mixing) args="100 0" ;;
    ExtractChunks) args="" ;;
  esac
  if [ "$op" = Mixing ]; then
    # shellcheck disable=SC2086
    "$tool" Mixing "$w/short.wav" "$w/cut.wav" "$w/honest.wav" $args >/dev/null 2>&1
  else
    # shellcheck disable=SC2086
    "$tool" "$op" "$w/short.wav" "$w/honest.wav" $args >/dev/null 2>&1
  fi
  status=$?
  if [ "$op" = ExtractChunks ]; then
    # No further chunk: nothing to extract, refused as before.
    [ "$status" -eq 1 ] || { echo "FAIL: ExtractChunks of a two-chunk file exited $status"; failures=$((failures + 1)); }
    continue
  fi
  riff=$("$tool" info "$w/honest.wav" | sed -n 's/^RIFF size: //p')
  if [ "$status" -ne 0 ] || [ "$riff" != $(($(length "$w/honest.wav") - 8)) ] ||
    "$tool" info "$w/honest.wav" | grep -q "header says"; then
    echo "FAIL: $op on a source that claims more than it holds: exit $status, RIFF size $riff, $(length "$w/honest.wav") bytes"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
done

# 8 kHz stereo with two bytes after its last frame: mono of whole frames,
# which the cutting takes.
expect 0 "" tone "$w/ragged.wav" 1 8000 2
printf 'xy' >> "$w/ragged.wav"
patch32 "$w/ragged.wav" 4 32038
patch32 "$w/ragged.wav" 40 32002
expect 0 "" ConvertToMono "$w/ragged.wav" "$w/ragged-mono.wav"
expect 0 "data  offset         36  size      16000" info "$w/ragged-mono.wav"
expect 0 "" Cut "$w/ragged-mono.wav" "$w/ragged-cut.wav" 0 0

# Mixing only what is 8 kHz mono PCM: an A-law file, a 16 kHz or a stereo
# first signal is refused, exit status 1.
expect 1 "Mixing: Format is not supported (11)" Mixing "$w/alaw.wav" "$w/cut.wav" "$w/m.wav" 100 0
expect 1 "Mixing: Format is not supported (11)" Mixing "$w/pre.wav" "$w/cut.wav" "$w/m.wav" 100 0
expect 1 "Mixing: Format is not supported (11)" Mixing "$w/ragged.wav" "$w/cut.wav" "$w/m.wav" 100 0

# A full disk is named as the system names it.
expect 1 "Error while writing destination file (10): No space left on device" ConvertToALaw "$w/8k.wav" /dev/full

# Sources that are no regular files are refused at once, not read forever.
mkfifo "$w/fifo.wav"
expect 1 "is not a regular file" inspect /dev/urandom
expect 1 "is not a regular file" decode /dev/zero "$w/zero.wav"
expect 1 "is not a regular file" info "$w/fifo.wav"
expect 1 "is not a regular file" ConvertToALaw "$w/fifo.wav" "$w/f.wav"
expect 1 "is not a regular file" inspect "$w"

# Memory bounded by what is shown, not by the file: inspect and info of a
# 700 MB announcement (sparse) within 64 MB of address space. An
# AddressSanitizer build reserves far more than that up front; there only
# the answers are checked.
cp "$w/moh.wav" "$w/huge.wav"
truncate -s 700000058 "$w/huge.wav"
patch32 "$w/huge.wav" 4 700000050
patch32 "$w/huge.wav" 54 700000000
if grep -qa __asan_init "$tool"; then
  limit=unlimited
else
  limit=65536
fi
for command in inspect info; do
  # shellcheck disable=SC3045 # dash, Debian's sh, has ulimit -v
  output=$(ulimit -v "$limit"; "$tool" "$command" "$w/huge.wav" 2>&1)
  status=$?
  if [ "$command" = inspect ] && { [ "$status" -ne 0 ] || ! printf '%s\n' "$output" | grep -q "87500.000 s"; }; then
    echo "FAIL: inspect of a 700 MB file within $limit KB: exit $status"; echo "$output"
    failures=$((failures + 1))
  elif [ "$command" = info ] && ! printf '%s\n' "$output" | grep -q "size  700000000"; then
    echo "FAIL: info of a 700 MB file within $limit KB"; echo "$output"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
done

# states_length FILE: the RIFF size is the file less 8 bytes and the data
# chunk, the last one, ends where the file ends.
states_length() {
  riff=$("$tool" info "$1" | sed -n 's/^RIFF size: //p')
  data=$("$tool" info "$1" | sed -n 's/^  data  offset *\([0-9]*\)  size *\([0-9]*\)$/\1 \2/p')
  total=$(length "$1")
  [ -n "$riff" ] && [ -n "$data" ] && [ "$riff" -eq $((total - 8)) ] &&
    [ $((${data% *} + 8 + ${data#* })) -eq "$total" ]
}

# A streamed WAVE, its RIFF and data sizes 0xFFFFFFFF as a recorder writing
# into a pipe leaves them, through every operation within 64 MB of address
# space: each takes the body the file holds and states it. So does Cut of a
# file whose header claims 2,000,000,000 bytes, which it does not allocate.
# streamed FILE RATE CHANNELS [DATA-SIZE]
streamed() {
  "$tool" tone "$1" 1 "$2" "$3" >/dev/null
  patch32 "$1" 4 4294967295
  patch32 "$1" 40 "${4:-4294967295}"
}
streamed "$w/stream-8k.wav" 8000 1
streamed "$w/stream-stereo.wav" 8000 2
streamed "$w/stream-44k.wav" 44100 1
streamed "$w/stream-48k.wav" 48000 1
streamed "$w/claims-2g.wav" 8000 1 2000000000
"$tool" ConvertToALaw "$w/stream-8k.wav" "$w/stream-alaw.wav" >/dev/null
patch32 "$w/stream-alaw.wav" 4 4294967295
patch32 "$w/stream-alaw.wav" 42 4294967295
# Each line: the command and its arguments, OUT standing for the destination.
while read -r line; do
  # shellcheck disable=SC2086 # the line is split into its words
  set -- $line
  out="$w/out-$1.wav"
  command=""
  for word in "$@"; do
    case $word in
      OUT) command="$command $out" ;;
      *.wav) command="$command $w/$word" ;;
      *) command="$command $word" ;;
    esac
  done
  # shellcheck disable=SC2086,SC3045 # the command is split into its words; dash has ulimit -v
  output=$(ulimit -v "$limit"; "$tool" $command 2>&1)
  status=$?
  if [ "$status" -ne 0 ] || ! states_length "$out"; then
    echo "FAIL: sonaris-wave$command within $limit KB: exit $status, $(length "$out") bytes"; echo "$output"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
done <<LINES
ConvertToMono stream-stereo.wav OUT
AdjustLevel stream-8k.wav OUT 2
Filter stream-8k.wav OUT 3200 0 1000 1
ConvertToEven stream-44k.wav OUT
ConvertTo8kHz stream-48k.wav OUT
ConvertToALaw stream-8k.wav OUT
AddSpecChunk stream-alaw.wav OUT 7
Mixing stream-8k.wav cut.wav OUT 100 0
Cut claims-2g.wav OUT 0 0
LINES

# Wrong arguments: usage, exit status 2.
expect 2 "usage:"
expect 2 "usage:" frobnicate
expect 2 "wrong arguments" Filter "$w/8k.wav" "$w/f.wav" 3200 0 ten 0
expect 2 "INDEX runs from 0 to 32" AdjustLevel "$w/mono.wav" "$w/l.wav" 33
expect 2 "ORDER runs from 0 to 1000" Filter "$w/8k.wav" "$w/f.wav" 3200 0 2000000000 0
expect 2 "ORDER runs from 0 to 1000" Filter "$w/8k.wav" "$w/f.wav" 3200 0 1001 0
expect 2 "inspect takes one FILE" inspect
expect 2 "decode takes FILE DEST" decode "$w/moh.wav"
expect 0 "usage:" --help

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
