#!/usr/bin/env bash
# Runs one harness of build-fuzz for a stretch of wall time and reports what it did:
#   fuzz/run.sh bmp 3600
# The growing corpus is kept in build-fuzz/corpus-<name> (seeded from fuzz/corpus/<name>), finds
# in build-fuzz/finds-<name>/, and the log in build-fuzz/log-<name>.txt. The last line printed
# is "<name> cpu=<seconds> inputs=<count> finds=<count>".
set -euo pipefail
name=$1
seconds=${2:-3600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
harness=$build/bin/fuzz_$name
[[ -x $harness ]] || { echo "no harness $harness (build it first, see fuzz/CMakeLists.txt)" >&2; exit 2; }

corpus=$build/corpus-$name
finds=$build/finds-$name
log=$build/log-$name.txt
mkdir -p "$corpus" "$finds"

# Harness-specific limits: the picture harnesses take larger inputs, and fontconfig's caches
# (reached through Qt's painter) live to the end of the process, which LeakSanitizer would report.
max_len=16384
asan=
case $name in
  bmp|gif|jpeg) max_len=65536 ;;
  metafile) max_len=65536; asan=detect_leaks=0 ;;
esac

set +e
ASAN_OPTIONS=${asan:-} /usr/bin/time -f 'cpu=%U+%S' -o "$build/time-$name.txt" \
  "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
  -print_final_stats=1 -artifact_prefix="$finds/" "$corpus" "$root/fuzz/corpus/$name" \
  >"$log" 2>&1
status=$?
set -e
cpu=$(sed -n 's/^cpu=\(.*\)+\(.*\)$/\1 \2/p' "$build/time-$name.txt" | awk '{printf "%.0f", $1+$2}')
inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "$name cpu=${cpu:-?} inputs=${inputs:-?} finds=$(ls "$finds" | wc -l) status=$status"
