#!/bin/sh
# The main job for now: shows what the wave library finds in a recording and
# runs it through the preparation chain down to an A-law announcement.
#
#   demo.sh BUILD_DIR [FILE]
# Without FILE a ten-second 44.1 kHz stereo test tone is made and used.
set -eu

build=$1
shift
tool="$build/bin/sonaris-wave"
work=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  source=$1
else
  source="$work/tone.wav"
  "$tool" tone "$source" 10 44100 2 1000
fi

echo "== $source"
"$tool" info "$source" || exit 1

# One step of the chain: run the operation, then look at what it wrote.
step() {
  operation=$1
  shift
  echo "== $operation $*"
  "$tool" "$operation" "$@"
}

current="$source"
next() { current="$work/$1"; }

if "$tool" info "$current" | grep -q CanExtractChunks; then
  step ExtractChunks "$current" "$work/chunks.wav"; next chunks.wav
fi
if "$tool" info "$current" | grep -q CanConvertToMono; then
  step ConvertToMono "$current" "$work/mono.wav"; next mono.wav
fi
step AdjustLevel "$current" "$work/level.wav" 2; next level.wav
step Filter "$current" "$work/pre.wav" 3600 0 20 0; next pre.wav
if "$tool" info "$current" | grep -q CanConvertToEven; then
  step ConvertToEven "$current" "$work/even.wav"; next even.wav
fi
if "$tool" info "$current" | grep -q CanConvertTo8kHz; then
  step ConvertTo8kHz "$current" "$work/8k.wav"; next 8k.wav
fi
step Filter "$current" "$work/post.wav" 3200 0 10 0; next post.wav
step AdjustLevel "$current" "$work/norm.wav" 14; next norm.wav
step ConvertToALaw "$current" "$work/alaw.wav"; next alaw.wav
step AddSpecChunk "$current" "$work/announcement.wav" 0x00000001; next announcement.wav

result="$build/demo-announcement.wav"
cp "$current" "$result"
echo "== result: $result"
"$tool" info "$result" || true
