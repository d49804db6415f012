#!/bin/sh
# Pictures of the wizard's windows, made offscreen from the real widgets:
# every window and page in every language into <build>/screens, named
# <language>-<window>.png (1-target, 2-sources, 2-refused-box, 3-phases,
# 3-trim, 4-levels, 4-limit-box, 5-output, 5-written, the one-source pages,
# about, language, chooser), Qt's own dialogs in European Portuguese and in
# Spanish, and the five steps of a two-source conversion into docs/screens
# for the README.
#
#   scripts/screenshots.sh [BUILD-DIRECTORY]    default: build/
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
cmake --build "$build" --target gui_tests
QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_tests" \
  --gtest_filter='AllLanguages/TextFit.*:QtDialogs.*:ThroughWindow.WalkOfTwoSourcesIsSavedAsPictures' \
  >/dev/null
mkdir -p "$top/docs/screens"
for step in 1-target 2-sources 3-trim 4-levels 5-output; do
  cp "$build/screens/walk-$step.png" "$top/docs/screens/$step.png"
done
echo "Pictures in $build/screens and $top/docs/screens"
