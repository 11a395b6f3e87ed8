#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/targets natively (clang, libFuzzer, ASan,
# UBSan) and runs them.
#   tools/fuzz.sh                    each target in turn for 10 minutes or
#                                    10 million executions, whichever ends
#                                    first, then a table of executions, run
#                                    time and findings per target
#   tools/fuzz.sh --corpora [BUILD]  each target over its corpus once (the
#                                    tests do this; BUILD defaults to build/fuzz-native)
# Extra arguments after the mode (or the target names, in the campaign) pick
# targets: tools/fuzz.sh fuzz_split_url fuzz_json_text
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
CORPORA=$ROOT/tests/fuzz/corpus

build() {
  local dir=$1
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT/tests/fuzz/native" -B "$dir" -G Ninja >/dev/null
  fi
  ninja -C "$dir" -j "${FUZZ_BUILD_JOBS:-2}" >"$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log"; return 1; }
}

targets() {
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; else ls "$CORPORA"; fi
}

if [ "${1:-}" = --corpora ]; then
  dir=${2:-$ROOT/build/fuzz-native}
  shift $(( $# >= 2 ? 2 : 1 ))
  build "$dir"
  status=0
  for t in $(targets "$@"); do
    start=$(date +%s.%N)
    if "$dir/$t" -runs=0 "$CORPORA/$t"/* >"$dir/$t.corpus.log" 2>&1; then result=ok
    else result=FAILED; status=1; tail -n 40 "$dir/$t.corpus.log"; fi
    printf '%-24s %3d inputs %6.2f s  %s\n' "$t" "$(ls "$CORPORA/$t" | wc -l)" \
      "$(awk "BEGIN{print $(date +%s.%N) - $start}")" "$result"
  done
  exit $status
fi

dir=$ROOT/build/fuzz-native
build "$dir"
runs=${FUZZ_RUNS:-10000000}
seconds=${FUZZ_SECONDS:-600}
report=$dir/campaign.txt
printf '%-24s %12s %9s  %s\n' target executions seconds findings | tee "$report"
for t in $(targets "$@"); do
  # The campaign grows a corpus of its own; the tree keeps only the seeds.
  work=$dir/campaign/$t
  mkdir -p "$work/corpus" "$work/findings"
  start=$(date +%s)
  set +e
  "$dir/$t" -runs="$runs" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$CORPORA/$t" >"$work/log" 2>&1
  code=$?
  set -e
  time=$(( $(date +%s) - start ))
  # The final count, or after a finding the last status line's.
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$work/log" | tail -1)
  found=$(ls "$work/findings" | tr '\n' ' ')
  if [ $code -ne 0 ] && [ -z "$found" ]; then found="exit $code, see $work/log"; fi
  printf '%-24s %12s %9s  %s\n' "$t" "${execs:-?}" "$time" "${found:-none}" | tee -a "$report"
done
