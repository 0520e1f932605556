#!/usr/bin/env bash
# make fuzz: builds the fuzz targets (preset `fuzz`: clang, libFuzzer, AddressSanitizer, UBSan) and
# runs each for a bounded time from its seed corpus in tests/fuzz/corpus, then prints one line per
# target: executions and findings. Exits 1 when any target found a crash, a leak or a time-out.
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_RUNS      stop a target earlier once it has run this many inputs (default: no count)
#   FUZZ_TARGETS   the targets to run (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:--1}
jobs=${JOBS:-$(nproc)}
build=$root/build-fuzz

bash scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

targets=${FUZZ_TARGETS:-$(cd tests/fuzz/corpus && ls)}
summary=()
failed=0
for target in $targets; do
  corpus=$build/corpus/$target   # grows between runs; the seeds stay as they are in the repository
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  log=$build/findings/$target.log
  # A language file's lines are read one by one: a kilobyte holds every kind of line, and longer
  # inputs only slow the search down.
  case $target in
    fuzz_language*) limits=(-max_len=1024) ;;
    *) limits=() ;;
  esac
  set +e
  began=$SECONDS
  "$build/fuzz/$target" "$corpus" "$root/tests/fuzz/corpus/$target" "${limits[@]}" \
    -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  status=$?
  set -e
  took=$((SECONDS - began))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(find "$findings" -type f | wc -l)
  summary+=("$(printf '%-20s %12s executions in %4s s, %s finding(s)' "$target" "${executions:-?}" "$took" "$found")")
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "== $target: exit $status, findings in $findings (log $log)" >&2
    tail -n 40 "$log" >&2
  fi
done
echo "== fuzzing"
printf '%s\n' "${summary[@]}"
exit "$failed"
