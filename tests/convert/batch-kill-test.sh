#!/bin/sh
# A batch killed with SIGKILL while its outputs are being put on disk leaves
# only whole files under the outputs' names: each is byte for byte what an
# uninterrupted run writes, and the rest are missing or hidden temporary
# files. strace holds every fsync back for a while, so that the kill lands
# while outputs wait for the disk and others are already in place.
#   batch-kill-test.sh CONVERTER
#
# pass never fails, so "CHECK && pass || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -u

tool=$1
test_name=batch-kill-test
# shellcheck source=tests/support/script-test.sh
. "$(dirname "$0")/../support/script-test.sh"
mkdir "$work/in"

if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "strace is missing or may not trace here"
  echo "0 passed, 1 failed"
  exit 1
fi

count=24
i=0
while [ "$i" -lt "$count" ]; do
  sox -R -D -n -r 16000 -c 1 -b 16 "$work/in/rec$i.wav" synth $((1 + i % 3)) pluck C4 gain -3
  i=$((i + 1))
done

"$tool" -q -j 4 "$work/in" -o "$work/whole" && pass || fail "the uninterrupted batch failed"

# Each fsync waits 0.4 s before it runs; the batch is killed 1 s after the
# first one began.
strace -f -qq -o "$work/trace" -e trace=fsync -e inject=fsync:delay_enter=400000 \
  "$tool" -q -j 4 "$work/in" -o "$work/killed" 2>"$work/strace-errors" &
tracer=$!
tries=0
while ! grep -q 'fsync(' "$work/trace" 2>/dev/null && [ "$tries" -lt 600 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
grep -q 'fsync(' "$work/trace" && pass || fail "the batch never came to its first fsync"
sleep 1
converter=$(pgrep -P "$tracer" | head -n 1)
[ -n "$converter" ] && kill -KILL "$converter" && pass || fail "no converter to kill"
wait "$tracer"

whole=0
for f in "$work"/killed/*; do
  [ -e "$f" ] || continue
  name=${f##*/}
  if cmp -s "$f" "$work/whole/$name"; then
    whole=$((whole + 1))
  else
    fail "$name is not the whole output"
  fi
done
# The kill came while outputs were still waiting for the disk.
[ "$whole" -gt 0 ] && pass || fail "no output was in place before the kill"
[ "$whole" -lt "$count" ] && pass || fail "every output was in place before the kill: it came too late"
# Whatever else is there hides under a temporary name.
others=$(find "$work/killed" -mindepth 1 ! -name '.rec*.wav.??????' ! -name 'rec*.wav' | wc -l)
[ "$others" -eq 0 ] && pass || fail "other files in the output folder: $(ls -A "$work/killed")"

echo "$whole of $count outputs were in place at the kill"
summary
