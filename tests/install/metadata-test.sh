#!/bin/sh
# The desktop entry and the software centre's metainfo speak the program's
# seven languages and pass their validators: desktop-file-validate, and
# appstreamcli in its strict mode. Every text a desktop shows from them (the
# entry's GenericName, Comment and Keywords; the metainfo's summary, each
# paragraph and item of the description and each screenshot caption) has a
# translation in each of the six languages beside English. The entry's Name
# is the program's name, the same word in every language.
#
#   metadata-test.sh DESKTOP-ENTRY METAINFO
#
# Exits with 77 (skipped) where desktop-file-validate or appstreamcli is
# missing.
set -u
entry=$1
metainfo=$2
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/install-packages.sh installs it): the metadata is not checked"
    exit 77
  fi
done
failures=0
passes=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { passes=$((passes + 1)); }
languages="de fr it nl pt es"

if report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ]; then pass; else fail "desktop-file-validate: $report"; fi
if report=$(appstreamcli validate --strict --no-net "$metainfo" 2>&1); then
  pass
else
  fail "appstreamcli validate --strict: $report"
fi

for key in GenericName Comment Keywords; do
  if grep -q "^$key=" "$entry"; then pass; else fail "the desktop entry has no $key"; fi
  for language in $languages; do
    if grep -q "^$key\[$language\]=." "$entry"; then pass; else fail "the desktop entry has no ${key}[$language]"; fi
  done
done

# Each English element is followed by one element of the same kind per
# language (the form appstream and the software centres read).
for element in summary p li caption; do
  english=$(grep -c "<$element>" "$metainfo")
  if [ "$english" -gt 0 ]; then pass; else fail "the metainfo has no <$element>"; fi
  for language in $languages; do
    translated=$(grep -c "<$element xml:lang=\"$language\">" "$metainfo")
    if [ "$translated" -eq "$english" ]; then
      pass
    else
      fail "the metainfo has $english <$element> in English and $translated in $language"
    fi
  done
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
