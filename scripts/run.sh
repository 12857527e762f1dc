#!/usr/bin/env bash
# Builds the saver and runs the demo saver shipped in demo/ full screen. The saver is a link
# named "Demo Saver" beside its settings file "Demo Saver.002" and its pictures and music.
#
# On a machine without a display it runs the demo under a virtual X server (Xvfb) for a few
# seconds instead, and writes what the screen showed as an animated GIF and a few PNG frames
# into build/demo-recording/ (RECORD_SECONDS sets how long).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
mkdir -p build/demo
cp -r demo/. build/demo/
ln -sfn "$PWD/build/bin/imagesaver" "build/demo/Demo Saver"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "build/demo/Demo Saver" /s "$@"
fi
exec bash scripts/record-demo.sh
