#!/usr/bin/env bash
# Runs the demo saver (built by scripts/run.sh into build/demo) under Xvfb for a few seconds and
# records the screen: build/demo-recording/demo.gif and frame-NN.png. Exits 0 when the saver
# showed something and ended cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${RECORD_SECONDS:-12}
out=build/demo-recording
rm -rf "$out"
mkdir -p "$out/all"

work=$(mktemp -d)
saver_pid=
xvfb_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number, told by the server itself.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 960x540x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -m 700 "$work/run"

XDG_RUNTIME_DIR="$work/run" "build/demo/Demo Saver" /s 2> "$work/saver.err" &
saver_pid=$!

# Four frames a second.
frames=$((seconds * 4))
for i in $(seq -w 1 "$frames"); do
  import -window root "$out/all/frame-$i.png" 2>/dev/null || true
  sleep 0.25
done

kill -TERM "$saver_pid"
status=0
wait "$saver_pid" || status=$?
saver_pid=
if [ "$status" -ne 0 ]; then
  echo "The demo saver ended with exit code $status:" >&2
  cat "$work/saver.err" >&2
  exit 1
fi

convert -delay 25 -loop 0 "$out"/all/frame-*.png -layers Optimize "$out/demo.gif"
# A few frames to look at one by one: every second.
for f in "$out"/all/frame-*.png; do
  n=$((10#$(basename "$f" .png | cut -d- -f2)))
  if [ $(((n - 1) % 4)) -eq 0 ]; then cp "$f" "$out/"; fi
done
rm -rf "$out/all"

# Something was on show: the frames are not all one colour.
if [ "$(convert "$out/demo.gif" -coalesce -format '%k\n' info: | sort -n | tail -n1)" -le 1 ]; then
  echo "The recording shows nothing but one colour." >&2
  exit 1
fi
echo "No display here: the demo saver ran under Xvfb for $seconds seconds."
echo "What the screen showed: $PWD/$out/demo.gif"
echo "Single frames: $PWD/$out/frame-*.png"
