#!/bin/sh
# Pictures of the wizard's windows, made offscreen from the real widgets:
# every window in every language into build/screens, and the five steps of a
# two-source conversion into docs/screens for the README.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
cmake --build "$build" --target gui_tests
QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_tests" \
  --gtest_filter='AllLanguages/TextFit.*:ThroughWindow.WalkOfTwoSourcesIsSavedAsPictures' >/dev/null
mkdir -p "$top/docs/screens"
for step in 1-target 2-sources 3-trim 4-levels 5-output; do
  cp "$build/screens/walk-$step.png" "$top/docs/screens/$step.png"
done
echo "Pictures in $build/screens and $top/docs/screens"
