#!/usr/bin/env bash
# Builds the Debian package build/imagesaver_<version>_amd64.deb from the tree (in the folder in
# BUILD_DIR, else build/). Install it with: sudo apt-get install ./build/imagesaver_*.deb
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir bash scripts/build.sh -DCMAKE_INSTALL_PREFIX=/usr "$@"
rm -f "$build_dir"/imagesaver_*.deb
if ! (cd "$build_dir" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build_dir/cpack.log" >&2
  exit 1
fi
ls "$build_dir"/imagesaver_*_*.deb
