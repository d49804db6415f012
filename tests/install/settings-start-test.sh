#!/bin/sh
# The wizard's own settings file on a real X server, as a user may find it:
#   - a FIFO in its place: start-up ends by itself within thirty seconds with the
#     settings' failure lines, instead of waiting for a writer for good;
#   - a settings file of 600 MiB: the window opens within thirty seconds, the
#     program takes far less memory than the file's size, notes the rest as
#     ignored, and on closing writes the few lines it has.
# Runs on a private virtual display (Xvfb, with openbox to close the window)
# with a home of its own, so that no setting or log of the user is touched.
#
#   settings-start-test.sh PROGRAM
set -eu
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
settings=$scratch/home/.config/Norvik/Sonaris/Settings
log=$scratch/home/.local/state/sonaris/LogFile.txt
mkdir -p "$(dirname "$settings")" "$scratch/runtime"
chmod 700 "$scratch/runtime"
failed=0

run() {
  START_WM=$(dirname "$0")/../support/start-window-manager.sh \
    HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c "$1" - "$program"
}

# A FIFO as the settings file.
mkfifo "$settings"
# shellcheck disable=SC2016 # expanded by the inner shell
if ! run 'timeout 30 "$1"; [ $? -ne 124 ]'; then
  echo "a FIFO as the settings file kept the wizard from starting or ending" >&2
  failed=1
elif ! tail -n 2 "$log" | grep -q "Sonaris: Registry key access failed (3)"; then
  echo "a FIFO as the settings file was not refused as level 3:" >&2
  cat "$log" >&2
  failed=1
else
  echo "a FIFO as the settings file ends start-up"
fi
rm -f "$settings"

# A settings file of 600 MiB: one line, then zeros (a sparse file).
printf 'Language=2057\n' >"$settings"
truncate -s 600M "$settings"
# shellcheck disable=SC2016 # expanded by the inner shell
if ! run '
    wm=$(sh "$START_WM") || exit 1
    "$1" &
    pid=$!
    tries=0
    while [ $tries -lt 150 ] && ! xwininfo -root -tree | grep -q "(\"sonaris\" \"Sonaris\")"; do
      sleep 0.2
      tries=$((tries + 1))
    done
    peak=$(awk "/^VmHWM:/ { print \$2 }" /proc/$pid/status)
    # Asked to close as a user would close it, until the window manager
    # has taken the window and passes the request on.
    tries=0
    while [ $tries -lt 150 ] && kill -0 $pid 2>/dev/null; do
      wmctrl -c Sonaris 2>/dev/null || true
      sleep 0.2
      tries=$((tries + 1))
    done
    kill $pid $wm 2>/dev/null || true
    echo "peak memory with the window open: $peak kB"
    [ $tries -lt 150 ] && [ "$peak" -lt 300000 ]'; then
  echo "a settings file of 600 MiB: no window, too much memory, or no end" >&2
  failed=1
elif ! grep -q "Sonaris: Settings: only the first 65536 bytes of $settings are read, the rest is ignored" "$log"; then
  echo "a settings file of 600 MiB was read without a word:" >&2
  cat "$log" >&2
  failed=1
elif [ "$(stat -c %s "$settings")" -gt 1000 ]; then
  echo "the settings file was not written anew at the end: $(stat -c %s "$settings") bytes" >&2
  failed=1
else
  echo "a settings file of 600 MiB is read in part and written anew"
fi
[ -n "${SHOW_LOG:-}" ] && cat "$log"
exit $failed
