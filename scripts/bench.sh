#!/usr/bin/env bash
# Runs every benchmark of the release build and prints its figures.
set -euo pipefail
dir="$(cd "$(dirname "$0")/.." && pwd)/build-release/bench"
shopt -s nullglob
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
