#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests into build-win/ (or the folder in
# BUILD_DIR) with mingw-w64, after installing the cross compiler, Wine and GoogleTest's
# sources. Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
build_dir=${BUILD_DIR:-build-win}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DIMAGESAVER_BENCH=OFF \
  "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
