#!/bin/sh
# The wizard starts on a real X server, as `./sonaris.sh run` starts it on a
# desktop: within ten seconds a top-level window of class "sonaris" titled
# "Sonaris" is mapped, and its class is the desktop entry's StartupWMClass,
# by which docks and task bars tie the window to the menu entry and its icon.
# Runs on a private virtual display (Xvfb) with a home of its own, so that no
# setting or log of the user is touched.
#
#   desktop-start-test.sh PROGRAM DESKTOP-ENTRY
set -eu
program=$1
class=$(sed -n 's/^StartupWMClass=//p' "$2")
if [ -z "$class" ]; then
  echo "the desktop entry $2 names no StartupWMClass" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

# shellcheck disable=SC2016 # expanded by the inner shell
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    "$1" &
    pid=$!
    found=0
    tries=0
    while [ $tries -lt 50 ]; do
      if xwininfo -root -tree | grep -q "\"Sonaris\": (\"sonaris\" \"$2\")"; then
        found=1
        break
      fi
      if ! kill -0 $pid 2>/dev/null; then
        break
      fi
      sleep 0.2
      tries=$((tries + 1))
    done
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if [ $found = 1 ]; then
      echo "the wizard opened its window, of class $2"
    else
      echo "no window of the wizard of class $2 appeared" >&2
      xwininfo -root -tree >&2
      exit 1
    fi
  ' - "$program" "$class"
