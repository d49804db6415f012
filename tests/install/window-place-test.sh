#!/bin/sh
# The wizard's window under a real window manager (openbox on a private
# Xvfb display): started, closed through the window manager as a user closes
# it, and started again four times, its frame stays where it was with its
# title bar on the screen; the first start is centred; a position stored off
# every screen (another monitor gone, a number read as -2^31) brings the
# window back onto the screen. With SCALE 2 the same runs at twice the pixel
# density (QT_SCALE_FACTOR) on a screen twice as large: the settings keep
# screen pixels.
#
#   window-place-test.sh PROGRAM [SCALE]
set -eu
program=$1
scale=${2:-1}
width=$((1280 * scale))
height=$((800 * scale))
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/.config/Norvik/Sonaris" "$scratch/runtime"
chmod 700 "$scratch/runtime"

# shellcheck disable=SC2016 # expanded by the inner shell
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME='' \
  QT_SCALE_FACTOR=$scale WIDTH=$width HEIGHT=$height \
  xvfb-run -a -s "-screen 0 ${width}x${height}x24" sh -c '
    set -eu
    program=$1
    settings=$HOME/.config/Norvik/Sonaris/Settings
    fail() { echo "$*" >&2; exit 1; }
    openbox >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      tries=$((tries + 1)); [ $tries -lt 50 ] || fail "openbox did not start"; sleep 0.1
    done

    # Starts the wizard, waits for its window and prints the frame as
    # "left top width height right bottom"; FRAME holds it, then it closes.
    run() {
      "$program" 2>/dev/null &
      pid=$!
      id=""
      tries=0
      while [ -z "$id" ]; do
        tries=$((tries + 1)); [ $tries -lt 100 ] || fail "no window of the wizard appeared"
        sleep 0.1
        id=$(xwininfo -root -tree | awk "/\"Sonaris\": \\(\"sonaris\" \"Sonaris\"\\)/ { print \$1; exit }")
        [ -n "$id" ] && ! xprop -id "$id" _NET_FRAME_EXTENTS | grep -q = && id=""
      done
      sleep 0.5
      x=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ { print \$4 }")
      y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ { print \$4 }")
      w=$(xwininfo -id "$id" | awk "/Width:/ { print \$2 }")
      h=$(xwininfo -id "$id" | awk "/Height:/ { print \$2 }")
      extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
      set -- $extents
      FRAME="$((x - $1)) $((y - $3)) $((w + $1 + $2)) $((h + $3 + $4))"
      wmctrl -i -c "$id"
      wait $pid || fail "the wizard ended with an error"
    }

    # The frame lies on the screen with its title bar.
    on_screen() {
      what=$1
      set -- $FRAME
      [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$WIDTH" ] && [ $(($2 + $4)) -le "$HEIGHT" ] ||
        fail "$what: the frame at $FRAME is not on the screen"
    }

    printf "Language=2057\n" >"$settings"
    run; first=$FRAME
    on_screen "first start"
    set -- $first
    centre_x=$(($1 + $3 / 2)); centre_y=$(($2 + $4 / 2))
    [ $((centre_x - WIDTH / 2)) -le 4 ] && [ $((WIDTH / 2 - centre_x)) -le 4 ] ||
      fail "first start not centred across: $first"
    [ $((centre_y - HEIGHT / 2)) -le 30 ] && [ $((HEIGHT / 2 - centre_y)) -le 30 ] ||
      fail "first start not centred down: $first"
    grep -q "^Left=$1\$" "$settings" && grep -q "^Top=$2\$" "$settings" ||
      fail "the frame at $first is not what was stored: $(cat "$settings")"
    for start in 2 3 4; do
      run
      [ "${FRAME% * *}" = "${first% * *}" ] || fail "start $start: the frame moved from $first to $FRAME"
    done
    echo "four starts: the frame stays at $first"

    # A place the user chose is kept, off the centre and near an edge.
    printf "Language=2057\nLeft=0\nTop=0\n" >"$settings"
    run
    [ "${FRAME% * *}" = "0 0" ] || fail "a frame stored at 0 0 opened at $FRAME"
    echo "a frame stored at 0 0 opens there"

    for stored in "Left=9000 Top=5000" "Left=2147483648 Top=2147483648" "Left=-700 Top=100" "Left=100 Top=-15"; do
      printf "Language=2057\n%s\n" "$stored" | tr " " "\n" >"$settings"
      run
      on_screen "$stored"
      echo "$stored: the frame comes back at $FRAME"
    done
    kill $wm 2>/dev/null || true
  ' - "$program"
