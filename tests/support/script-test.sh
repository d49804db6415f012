# shellcheck shell=sh
# Sourced by the programs' shell tests: a scratch folder $work, removed at
# the end, with $TMPDIR inside it (so that the working folders the programs
# make are found there and go with it), and the tally of the checks.
#
#   test_name=NAME; . tests/support/script-test.sh
#   ... CHECK && pass || fail "why" ...
#   summary      (last: prints the tally, fails when a check failed)
# shellcheck disable=SC2154 # test_name is set by the test that sources this
work=$(mktemp -d "${TMPDIR:-/tmp}/$test_name.XXXXXX")
trap 'rm -rf "$work"' EXIT
TMPDIR="$work/tmp"
export TMPDIR
mkdir "$TMPDIR"
failures=0
passes=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() {
  passes=$((passes + 1))
}
summary() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
