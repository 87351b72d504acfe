#!/usr/bin/env bash
# Rows dissolving out of a list: frames of the large-files page losing 200 rows at once and of the candidate
# page losing a whole group with its header; on one core. Goal: under 8 ms a frame.
# Run through scripts/bench (it builds app-page-row-dissolve and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
taskset -c 0 "$bin/app-page-row-dissolve" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
