#!/bin/sh
# Starts or stops a private PulseAudio server whose only output is a null
# sink of 8000 Hz 16-bit mono: what the player plays there can be recorded
# from the sink's monitor sample for sample (parec -d sonaris_test.monitor).
#
#   pulse-null.sh start [RUNTIME_DIR]
#   pulse-null.sh stop  [RUNTIME_DIR]
#
# RUNTIME_DIR (default: $XDG_RUNTIME_DIR) holds the server's socket, pid file,
# log and a client configuration without autospawn; a client reaches the
# server with XDG_RUNTIME_DIR set to the same folder. The tests keep it in the
# build tree. Works as root too (PulseAudio only warns then).
set -eu

sink=sonaris_test
command=${1:-}
dir=${2:-${XDG_RUNTIME_DIR:-}}
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop [RUNTIME_DIR]  (or XDG_RUNTIME_DIR set)" >&2
  exit 2
fi

# Everything below talks to the server in that folder, never to another one,
# and never starts one by itself.
mkdir -p "$dir"
chmod 700 "$dir"
dir=$(cd "$dir" && pwd)
XDG_RUNTIME_DIR=$dir
PULSE_RUNTIME_PATH=$dir/pulse
PULSE_CLIENTCONFIG=$dir/client.conf
export XDG_RUNTIME_DIR PULSE_RUNTIME_PATH PULSE_CLIENTCONFIG
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE
printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"

# wait_until TENTHS COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# at most TENTHS times; fails when it never did.
wait_until() {
  tries=$1
  shift
  while [ "$tries" -gt 0 ]; do
    if "$@" >/dev/null 2>&1; then
      return 0
    fi
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}

running() { pulseaudio --check >/dev/null 2>&1; }
stopped() { ! running; }

stop_server() {
  running || return 0
  pulseaudio --kill >/dev/null 2>&1 || true
  if ! wait_until 50 stopped; then
    pid=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
    if [ -n "$pid" ]; then
      kill -9 "$pid" 2>/dev/null || true
    fi
    wait_until 20 stopped || {
      echo "pulse-null.sh: the server in $dir does not stop" >&2
      return 1
    }
  fi
}

case "$command" in
  start)
    # A server left behind by an interrupted run goes first.
    stop_server
    # The daemon leaves the standard streams at once, so that a test runner
    # waiting for them to close is not held up; its log goes to a file.
    pulseaudio --system=false --daemonize=yes -n \
      --exit-idle-time=-1 --disallow-exit \
      --log-target="file:$dir/pulse.log" \
      --load="module-native-protocol-unix auth-anonymous=1" \
      --load="module-null-sink sink_name=$sink format=s16le rate=8000 channels=1 norewinds=1" \
      </dev/null >/dev/null 2>&1 || {
      echo "pulse-null.sh: pulseaudio did not start; see $dir/pulse.log" >&2
      exit 1
    }
    if ! wait_until 100 pactl info; then
      echo "pulse-null.sh: the server in $dir does not answer" >&2
      stop_server || true
      exit 1
    fi
    pactl set-default-sink "$sink"
    echo "pulse-null.sh: PulseAudio with sink $sink in $dir"
    ;;
  stop)
    stop_server
    echo "pulse-null.sh: stopped the server in $dir"
    ;;
  *)
    echo "usage: $0 start|stop [RUNTIME_DIR]" >&2
    exit 2
    ;;
esac
