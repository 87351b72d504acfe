#!/usr/bin/env bash
# Usage bar frame benchmark: drawing one busy frame (1,000-point bar, 400 particles) on one core.
# Run through scripts/bench (it builds app-pixel-bar-frame and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
taskset -c 0 "$bin/app-pixel-bar-frame" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
