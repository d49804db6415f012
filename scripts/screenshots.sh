#!/bin/sh
# Pictures of the wizard's windows, made offscreen from the real widgets:
# every window and page in every language into <build>/screens, named
# <language>-<window>.png (1-target, 2-sources, 2-refused-box, 3-phases,
# 3-trim, 4-levels, 4-limit-box, 5-output, 5-written, the one-source pages,
# about, language, chooser), Qt's own dialogs in European Portuguese, every
# page under a light and a dark palette (theme-light-*, theme-dark-*), and
# the five steps of a two-source conversion into docs/screens for the
# README. A private PulseAudio with a null sink stands for a sound card, so
# that the preview panel is on the pages as a user sees it; and one picture
# shows the window under a real window manager (openbox on Xvfb), with GTK's
# light and dark themes (theme-*-gtk-*) beside it.
#
#   scripts/screenshots.sh [BUILD-DIRECTORY]    default: build/
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
cmake --build "$build" --target gui_tests
tests=$build/tests/gui/gui_tests

runtime=$(mktemp -d)
trap '"$top/scripts/pulse-null.sh" stop "$runtime" >/dev/null 2>&1 || true; rm -rf "$runtime"' EXIT
"$top/scripts/pulse-null.sh" start "$runtime" >/dev/null
export XDG_RUNTIME_DIR="$runtime" PULSE_RUNTIME_PATH="$runtime/pulse" PULSE_CLIENTCONFIG="$runtime/client.conf"

QT_QPA_PLATFORM=offscreen "$tests" \
  --gtest_filter='AllLanguages/TextFit.*:Wizard.QtDialogsSpeakEuropeanPortuguese:ThroughWindow.WalkOfTwoSourcesIsSavedAsPictures:LightAndDark/Themes.*' \
  >/dev/null
# shellcheck disable=SC2016 # expanded by the inner shell
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  openbox >/dev/null 2>&1 &
  sleep 0.5
  "$1" --gtest_filter=ThroughWindow.UnderAWindowManagerIsSavedAsPicture >/dev/null
' - "$tests"
sh "$top/tests/gui/desktop-theme-test.sh" "$tests" >/dev/null || true

mkdir -p "$top/docs/screens"
for step in 1-target 2-sources 3-trim 4-levels 5-output; do
  cp "$build/screens/walk-$step.png" "$top/docs/screens/$step.png"
done
cp "$build/screens/desktop-3-trim.png" "$top/docs/screens/desktop.png"
echo "Pictures in $build/screens and $top/docs/screens"
