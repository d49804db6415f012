#!/bin/sh
# Makes the Debian package as CPack does and runs lintian on it with every
# tag shown, the informational and pedantic ones too. A tag that cannot be
# mended is overridden in packaging/lintian-overrides with the reason; an
# override that no longer matches is reported by lintian as well.
#
#   lintian-test.sh BUILD [SKIP-REASON]
#
# A SKIP-REASON skips the test with that reason (a build that makes no
# package to ship).
#
# Exits with 77 (skipped) where lintian is not installed.
set -u

build=$(cd "$1" && pwd)
if [ -n "${2:-}" ]; then
  echo "skipped: $2"
  exit 77
fi
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian is not installed (scripts/install-packages.sh installs it): the package is not checked"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-lintian-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack made no package"
  exit 1
fi
set -- "$scratch"/sonaris_*.deb
# lintian warns on its standard error when it runs as root; the tags come
# on its standard output.
lintian -I --pedantic --color never "$1" >"$scratch/tags.txt" 2>"$scratch/lintian.err"
status=$?
if [ -s "$scratch/tags.txt" ] || [ "$status" -ne 0 ]; then
  cat "$scratch/tags.txt" "$scratch/lintian.err"
  echo "FAIL: lintian reports the tags above (status $status)"
  exit 1
fi
echo "lintian reports nothing"
