#!/usr/bin/env bash
# Builds the Windows tree (scripts/build-windows.sh) and runs every Windows test program under
# Wine, in a fresh Wine prefix made for this run and removed after it. Extra arguments go to
# CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh "$@"
build_dir=${BUILD_DIR:-build-win}

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d /tmp/imagesaver-wine.XXXXXX)
export WINEPREFIX
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# Bounded, like every Wine call below, so that a hung Wine fails the run instead of stalling it.
timeout 300 wineboot -i >/dev/null 2>&1
# The registry values the tests read, as a user would have them.
for reg in tests/windows/*.reg; do
  [ -e "$reg" ] || continue
  timeout 120 wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
done
export IMAGESAVER_REGISTRY_IMPORTED=1
source scripts/windows-music-env.sh

passed=0
failed=0
for program in "$build_dir"/bin/*_tests.exe; do
  echo "== $(basename "$program")"
  if timeout 600 wine "$program" --gtest_brief=1 2>&1 | tr -d '\r'; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $(basename "$program")"
  fi
done
# The decoder library exports its names as they stand, without decoration.
echo "== mpegdll.dll exports"
names=$(x86_64-w64-mingw32-objdump -p "$build_dir/bin/mpegdll.dll" |
  sed -n '/Ordinal\/Name Pointer/,/^$/ s/^\s*\[ *[0-9]*\] \(.*\)$/\1/p')
echo "$names" | tr '\n' ' '
echo
if [ "$(echo "$names" | grep -c '^[A-Za-z]*$')" -eq 19 ] && [ "$(echo "$names" | wc -l)" -eq 19 ]; then
  passed=$((passed + 1))
else
  echo "FAILED: mpegdll.dll does not export the 19 plain names"
  failed=$((failed + 1))
fi
# The saver program itself, run as a user runs it, on a virtual X server.
echo "== the saver's processes"
if timeout 600 bash scripts/test-windows-saver.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: the saver's processes"
fi
# The same frames on both systems: every style's frames from the Windows build against the Linux
# build's (build/, or the folder in LINUX_BUILD_DIR), when that one is built.
linux_frames=${LINUX_BUILD_DIR:-build}/bin/imagesaver-frames
if [ -x "$linux_frames" ]; then
  echo "== imagesaver-frames.exe against the Linux build"
  frames_dir=$(mktemp -d /tmp/imagesaver-frames.XXXXXX)
  "$linux_frames" "$frames_dir/linux.bmp" >"$frames_dir/linux.txt"
  timeout 600 wine "$build_dir/bin/imagesaver-frames.exe" \
    "$(winepath -w "$frames_dir/windows.bmp")" |
    tr -d '\r' >"$frames_dir/windows.txt"
  if cmp -s "$frames_dir/linux.txt" "$frames_dir/windows.txt" &&
    cmp -s "$frames_dir/linux.bmp" "$frames_dir/windows.bmp"; then
    echo "$(wc -l <"$frames_dir/linux.txt") frames of all styles equal byte for byte"
    passed=$((passed + 1))
  else
    diff "$frames_dir/linux.txt" "$frames_dir/windows.txt" | head -20 || true
    echo "FAILED: the Windows frames differ from the Linux ones"
    failed=$((failed + 1))
  fi
  rm -rf "$frames_dir"
else
  echo "== no Linux build at $linux_frames: frames not compared"
fi
echo "Windows test programs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
