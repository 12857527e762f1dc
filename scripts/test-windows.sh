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
wineboot -i >/dev/null 2>&1
# The registry values the tests read, as a user would have them.
for reg in tests/windows/*.reg; do
  [ -e "$reg" ] || continue
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
done

passed=0
failed=0
for program in "$build_dir"/bin/*_tests.exe; do
  echo "== $(basename "$program")"
  if wine "$program" --gtest_brief=1 2>&1 | tr -d '\r'; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $(basename "$program")"
  fi
done
echo "Windows test programs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
