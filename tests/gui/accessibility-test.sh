#!/bin/sh
# The wizard as a screen reader meets it: on a private Xvfb display with a
# window manager, a session bus of its own and the accessibility bus of
# at-spi2-core, the wizard runs with Qt's AT-SPI bridge switched on and
# atspi-walk.py walks its tree through python3-pyatspi. Ends with 77
# (skipped) where those are not installed.
#
#   accessibility-test.sh PROGRAM
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null || ! command -v dbus-daemon >/dev/null ||
  [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "python3-pyatspi, dbus or at-spi2-core is not installed: skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/.config/Norvik/Sonaris" "$scratch/runtime"
chmod 700 "$scratch/runtime"
printf "Language=2057\n" >"$scratch/home/.config/Norvik/Sonaris/Settings"
# A recording of six seconds given on the command line becomes the source.
/usr/bin/python3 - "$scratch/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(8000)
    out.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / 8000)))
                             for i in range(6 * 8000)))
PY

# shellcheck disable=SC2016 # expanded by the inner shell
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME='' QT_QPA_PLATFORM=xcb \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PULSE_SERVER=unix:/nonexistent \
  xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
    bus=$!
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    tries=0
    # Asking for the accessibility bus starts it.
    until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1; do
      tries=$((tries + 1)); [ $tries -lt 50 ] || { echo "no accessibility bus" >&2; exit 1; }
      sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    wm=$!
    "$1" "$3" 2>/dev/null &
    wizard=$!
    /usr/bin/python3 "$2"
    status=$?
    kill $wizard $wm 2>/dev/null
    wait $wizard 2>/dev/null
    kill $bus 2>/dev/null
    exit $status
  ' - "$program" "$here/atspi-walk.py" "$scratch/tone.wav"
