#!/usr/bin/env bash
# Runs one harness of build-fuzz until it has had a given amount of CPU time, and reports:
#   fuzz/run.sh bmp 3600
# CPU time rather than wall time, so that a run on a busy machine still gets its share. The
# growing corpus is kept in build-fuzz/corpus-<name> (seeded from fuzz/corpus/<name>), finds in
# build-fuzz/finds-<name>/, the log in build-fuzz/log-<name>.txt, and each run adds a line
# "cpu=<seconds> inputs=<count> finds=<count> status=<exit>" to build-fuzz/tally-<name>.txt,
# so that runs spread over several sittings add up; stopping the script (SIGTERM, or Ctrl-C in a
# terminal) ends the run early and still tallies it. The last line printed sums the tally.
set -euo pipefail
name=$1
cpu_seconds=${2:-3600}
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

ticks=$(getconf CLK_TCK)
cpu_of() { awk -v t="$ticks" '{print int(($14 + $15) / t)}' "/proc/$1/stat" 2>/dev/null || echo 0; }

ASAN_OPTIONS=${asan:-} "$harness" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
  -print_final_stats=1 -artifact_prefix="$finds/" "$corpus" "$root/fuzz/corpus/$name" \
  >"$log" 2>&1 &
pid=$!
trap 'kill -INT $pid 2>/dev/null || true' INT TERM
cpu=0
while kill -0 "$pid" 2>/dev/null; do
  cpu=$(cpu_of "$pid")
  if ((cpu >= cpu_seconds)); then
    kill -INT "$pid"  # libFuzzer prints its final figures on an interrupt
    break
  fi
  sleep 5
done
set +e
wait "$pid"
status=$?
set -e
# An interrupt is how a run ends normally; anything else (a find, a crash of the harness) is
# reported as it is.
[[ $status -eq 130 || $status -eq 72 ]] && status=0
inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "cpu=$cpu inputs=${inputs:-0} finds=$(ls "$finds" | wc -l) status=$status" >>"$build/tally-$name.txt"
awk -v name="$name" '{ split($1, c, "="); split($2, i, "="); cpu += c[2]; inputs += i[2]; last = $0 }
  END { printf "%s total: cpu=%d s inputs=%d (last run: %s)\n", name, cpu, inputs, last }' \
  "$build/tally-$name.txt"
