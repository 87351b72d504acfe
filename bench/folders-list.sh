#!/usr/bin/env bash
# Folders page over a real folder of 100,000 files: open and first paint, a refresh, one screen of scrolling.
# Run through scripts/bench (it builds app-folders-list and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
taskset -c 0 "$bin/app-folders-list" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
