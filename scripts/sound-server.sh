#!/usr/bin/env bash
# A headless sound server for the tests: PulseAudio (as root too) with a null sink as the
# default device, anonymous access, and a keep-alive stream of silence so that the sink's
# monitor delivers what is played at once. Source it, then:
#   start_sound_server   (exports XDG_RUNTIME_DIR; returns non-zero if no server came up)
#   stop_sound_server

start_sound_server() {
  command -v pulseaudio >/dev/null || return 1
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/imagesaver-pulse-$(id -u)}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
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
}
