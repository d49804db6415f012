#!/bin/sh
# Fails when a tracked C++ file (*.cpp, *.h) is not laid out the way
# .clang-format says, and names every such file.
#
#   scripts/format-check.sh [PATH...]   only the tracked files below PATH
#
# CLANG_FORMAT names the program (default clang-format; Debian 12 has 14,
# whose output the files follow). To lay a file out: clang-format -i FILE.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
clang_format=${CLANG_FORMAT:-clang-format}

if ! command -v "$clang_format" >/dev/null; then
  echo "$0: $clang_format not found (Debian package clang-format)" >&2
  exit 2
fi

unformatted=0
checked=0
files=$(git ls-files -- "$@" | grep -E '\.(cpp|h)$' || true)
for file in $files; do
  checked=$((checked + 1))
  if ! "$clang_format" --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file"
    unformatted=$((unformatted + 1))
  fi
done

if [ "$unformatted" -gt 0 ]; then
  echo "$unformatted of $checked files differ from .clang-format; clang-format -i lays them out" >&2
  exit 1
fi
echo "$checked files formatted"
