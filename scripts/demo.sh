#!/bin/sh
# The main job: turns a recording into a music-on-hold announcement with
# sonaris-convert, showing what the tools find before and after.
#
#   demo.sh BUILD_DIR [RECORDING [TARGET]]
# Without a recording a short spoken greeting is made with espeak-ng (or a
# test tone where espeak-ng is missing). TARGET is moh, kor, kor-hq or lun.
set -eu

build=$1
shift
bin="$build/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  source=$1
else
  source="$work/greeting.wav"
  if command -v espeak-ng >/dev/null 2>&1; then
    espeak-ng -w "$source" "Welcome to Sonaris. All our lines are busy at the moment. Please hold the line."
  else
    "$bin/sonaris-wave" tone "$source" 10 44100 2 1000
  fi
fi
target=${2:-moh}
case "$target" in
  kor|kor-hq) extension=bin ;;
  *) extension=wav ;;
esac
result="$build/demo-announcement.$extension"

echo "== The recording"
"$bin/sonaris-wave" info "$source" || true
echo
echo "== Converting to $target"
"$bin/sonaris-convert" --target "$target" "$source" -o "$result"
echo
echo "== The announcement"
"$bin/sonaris-wave" inspect "$result"
