#!/bin/sh
# Writes the seed corpus of the fuzz targets into OUT_DIR/<target>/, made by
# fuzz/SeedCorpus.cpp with the test WAVE builder: plain PCM mono and stereo
# at every accepted rate, extra and odd chunks, data before fmt, truncated
# files, wrong sizes, and the A-law and RAZA files the library writes; texts
# for the KOR reading. The corpus is generated, never committed.
#
#   fuzz/make-seeds.sh BUILD_DIR OUT_DIR
# BUILD_DIR is a build configured with -DSONARIS_FUZZ=ON (scripts/fuzz.sh
# makes one); OUT_DIR is emptied first.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$1
out=$2

cmake --build "$build" --target sonaris_fuzz_seeds >/dev/null
rm -rf "$out"
"$build/fuzz/sonaris_fuzz_seeds" "$out"
