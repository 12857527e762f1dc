#!/usr/bin/env bash
# Builds the saver and runs the demo saver shipped in demo/ full screen. The saver is a link
# named "Demo Saver" beside its settings file "Demo Saver.002" and its pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
mkdir -p build/demo
cp -r demo/. build/demo/
ln -sfn "$PWD/build/bin/imagesaver" "build/demo/Demo Saver"
exec "build/demo/Demo Saver" /s "$@"
