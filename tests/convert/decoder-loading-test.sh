#!/bin/sh
# The libraries of the decoder, of the KOR codec and of the loudness meter
# are loaded only when a run needs them: none for --version, none for a WAVE
# file that the chain takes as it is; the decoder's for a FLAC recording,
# spandsp (with the image libraries behind it) for a KOR file, libebur128
# (beside libsndfile, which reads what is measured) for --measure. The loader's own record of what it loaded tells.
#   decoder-loading-test.sh CONVERTER
#
# pass never fails, so "CHECK && pass || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -u

tool=$1
test_name=decoder-loading-test
# shellcheck source=tests/support/script-test.sh
. "$(dirname "$0")/../support/script-test.sh"

# loaded NAME COMMAND...: runs COMMAND and says which of the decoder's
# libraries that are loaded on first use the loader brought in, in
# $work/NAME.libraries.
loaded() {
  name=$1
  shift
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/$name.ld" "$@" >/dev/null 2>&1 || fail "$name: the run failed"
  cat "$work/$name.ld".* | grep -o 'lib\(sndfile\|soxr\|FLAC\|spandsp\|tiff\|ebur128\)\.so[.0-9]*' | sort -u >"$work/$name.libraries"
}

sox -R -D -n -r 44100 -c 2 -b 16 "$work/in.wav" synth 1 pluck C4 gain -3
sox "$work/in.wav" "$work/in.flac"

loaded version "$tool" --version
[ ! -s "$work/version.libraries" ] && pass || fail "--version loaded $(cat "$work/version.libraries")"
loaded wave "$tool" -q "$work/in.wav" -o "$work/wave.wav"
[ ! -s "$work/wave.libraries" ] && pass || fail "a WAVE file loaded $(cat "$work/wave.libraries")"
loaded flac "$tool" -q "$work/in.flac" -o "$work/flac.wav"
grep -q libsndfile "$work/flac.libraries" && pass || fail "a FLAC recording did not load libsndfile"
grep -q 'spandsp\|ebur128' "$work/flac.libraries" && fail "a FLAC recording loaded $(cat "$work/flac.libraries")" || pass
loaded kor "$tool" -q -t kor "$work/in.wav" -o "$work/kor.bin"
[ "$(cat "$work/kor.libraries")" = "$(printf 'libspandsp.so.2\nlibtiff.so.6')" ] && pass ||
  fail "a KOR file loaded $(cat "$work/kor.libraries")"
loaded measure "$tool" --measure "$work/in.wav"
grep -q libebur128 "$work/measure.libraries" && pass || fail "--measure did not load libebur128"
# The same announcement either way.
cmp -s "$work/wave.wav" "$work/flac.wav" && pass || fail "the FLAC recording gave other bytes than its WAVE file"

summary
