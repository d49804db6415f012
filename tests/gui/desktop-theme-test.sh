#!/bin/sh
# The theme test of the GUI suite under a real desktop theme: GTK's
# Adwaita, light and dark, through Qt's GTK platform theme on a private Xvfb
# display with a window manager. The windows must read the same in both.
# Ends with 77 (skipped) where Qt's GTK platform theme is not installed.
#
#   desktop-theme-test.sh GUI-TEST-PROGRAM
set -eu
program=$1
# shellcheck disable=SC2086 # the pattern is meant to be expanded
if ! ls /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so >/dev/null 2>&1; then
  echo "Qt's GTK platform theme (qt6-gtk-platformtheme) is not installed: skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

for theme in Adwaita:light Adwaita:dark; do
  variant=${theme#*:}
  # shellcheck disable=SC2016 # expanded by the inner shell
  HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 \
    GTK_THEME=$theme SONARIS_DESKTOP_THEME=1 NO_AT_BRIDGE=1 \
    xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
      openbox >/dev/null 2>&1 &
      wm=$!
      sleep 0.5
      "$1" --gtest_filter="LightAndDark/Themes.*/$2"
      status=$?
      kill $wm 2>/dev/null
      exit $status
    ' - "$program" "$variant"
done
