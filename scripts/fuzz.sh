#!/usr/bin/env bash
# Runs fuzz targets for a while: ./scripts/fuzz.sh [seconds] [target...]
#
# Configures and builds build-fuzz (clang, -DTOVIX_FUZZ=ON) when needed, then
# runs each named target (all of them by default) for the given time
# (default 600 s), at most TOVIX_FUZZ_PARALLEL (default 4) at once.  New
# inputs collect in build-fuzz/fuzz/corpus/<target>, findings in
# build-fuzz/fuzz/artifacts; each target's log is build-fuzz/fuzz/<target>.log
# and its last lines tell the executions done.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET="${1:-600}"
shift || true
TARGETS=("$@")
export TOVIX_BUILD_DIR="${TOVIX_BUILD_DIR:-$ROOT/build-fuzz}"
export TOVIX_CMAKE_ARGS="${TOVIX_CMAKE_ARGS:--DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTOVIX_FUZZ=ON}"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

OUT="$TOVIX_BUILD_DIR/fuzz"
# Every target of the build by default.
if [ ${#TARGETS[@]} -eq 0 ]; then
  for f in "$OUT"/fuzz_*; do
    if [ -f "$f" ] && [ -x "$f" ]; then TARGETS+=("${f##*/fuzz_}"); fi
  done
fi
mkdir -p "$OUT/artifacts"
run_one() {
  local t="$1"
  local dict=()
  if [ -f "$ROOT/fuzz/dict/$t.dict" ]; then dict=("-dict=$ROOT/fuzz/dict/$t.dict"); fi
  mkdir -p "$OUT/corpus/$t"
  if "$OUT/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       "-artifact_prefix=$OUT/artifacts/$t-" "${dict[@]}" "$OUT/corpus/$t" "$ROOT/fuzz/corpus/$t" \
       > "$OUT/$t.log" 2>&1; then
    echo "$t: $(grep -m1 'stat::number_of_executed_units' "$OUT/$t.log" | awk '{print $2}') executions, no finding"
  else
    echo "$t: FINDING, see $OUT/$t.log and $OUT/artifacts/"
    return 1
  fi
}
export -f run_one
export ROOT OUT SECONDS_PER_TARGET
printf '%s\n' "${TARGETS[@]}" | xargs -P "${TOVIX_FUZZ_PARALLEL:-4}" -I{} bash -c 'run_one {}'
