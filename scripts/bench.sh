#!/usr/bin/env bash
# Runs every benchmark program the build made.
set -euo pipefail
build=${1:-build}
status=0
for b in $(find "$build/bench" "$build" -maxdepth 3 -type f -name '*_bench' -perm -u+x 2>/dev/null | sort -u); do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 || status=1
done
exit $status
