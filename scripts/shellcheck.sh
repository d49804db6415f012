#!/bin/sh
# Runs shellcheck over every shell script of the project: the files git
# tracks or would track (not ignored) named *.sh, and those whose first line
# starts a POSIX shell or bash (such as sonaris.sh and .ci/run). Fails on any
# finding.
#
#   scripts/shellcheck.sh
#
# SHELLCHECK names the program (default shellcheck, Debian package shellcheck);
# without it the script exits with 77, which the test suite counts as skipped.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
shellcheck=${SHELLCHECK:-shellcheck}

if ! command -v "$shellcheck" >/dev/null; then
  echo "$0: $shellcheck not found (Debian package shellcheck)" >&2
  exit 77
fi

scripts=""
count=0
for file in $(git ls-files --cached --others --exclude-standard); do
  [ -f "$file" ] || continue
  case "$file" in
    *.sh) ;;
    *) head -n 1 "$file" | grep -Eq '^#!.*/(env +)?(sh|bash|dash)( |$)' || continue ;;
  esac
  scripts="$scripts $file"
  count=$((count + 1))
done

# -x follows the files a script sources (tests/support/script-test.sh).
# shellcheck disable=SC2086 # the list splits into one argument per script
"$shellcheck" -x $scripts
echo "shellcheck: $count scripts clean"
