#!/bin/sh
# Starts openbox on $DISPLAY, waits until it has taken the screen, and
# prints its process number. A window mapped before the window manager has
# taken the screen stays unmanaged (no frame, deaf to a request to close),
# which a loaded machine makes likely: tests start their program only after
# this has returned.
#
#   wm=$(sh start-window-manager.sh) || exit 1
openbox >/dev/null 2>&1 </dev/null &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ $tries -ge 300 ] || ! kill -0 $wm 2>/dev/null; then
    echo "openbox did not start" >&2
    exit 1
  fi
  sleep 0.1
done
echo $wm
