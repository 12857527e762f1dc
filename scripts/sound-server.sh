#!/usr/bin/env bash
# A headless sound server for the tests: PulseAudio (as root too) with a null sink as the
# default device, anonymous access, and a keep-alive stream of silence so that the sink's
# monitor delivers what is played at once. Source it, then:
#   start_sound_server   (exports XDG_RUNTIME_DIR; returns non-zero if no server came up)
#   stop_sound_server

# The server's socket and log go to a folder only we can write: the session's runtime folder
# when it is ours with mode 0700, else a new private one (a fixed name in /tmp could be prepared
# by anyone, and the log would be written through whatever stands there). Exports
# XDG_RUNTIME_DIR.
use_private_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ -L "$XDG_RUNTIME_DIR" ] ||
     [ "$(stat -c '%u %a' "$XDG_RUNTIME_DIR")" != "$(id -u) 700" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/imagesaver-pulse-XXXXXXXX) || return 1
    SOUND_SERVER_OWN_RUNTIME_DIR=$XDG_RUNTIME_DIR
  fi
  export XDG_RUNTIME_DIR
}

start_sound_server() {
  command -v pulseaudio >/dev/null || return 1
  use_private_runtime_dir || return 1
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink sink_name=test_sink rate=44100 channels=2" \
    --load="module-always-sink" --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" || return 1
  local up=1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && { up=0; break; }; sleep 0.1; done
  [ "$up" -eq 0 ] || return 1
  pactl set-default-sink test_sink
  pacat --playback --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    /dev/zero </dev/null >/dev/null 2>&1 &
  SOUND_KEEP_ALIVE_PID=$!
}

stop_sound_server() {
  [ -n "${SOUND_KEEP_ALIVE_PID:-}" ] && kill "$SOUND_KEEP_ALIVE_PID" 2>/dev/null
  pulseaudio --kill 2>/dev/null || true
  [ -n "${SOUND_SERVER_OWN_RUNTIME_DIR:-}" ] && rm -rf "$SOUND_SERVER_OWN_RUNTIME_DIR"
  return 0
}
