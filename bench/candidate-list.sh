#!/usr/bin/env bash
# Candidate list page over 10,000 candidates: building the page, select-all of the whole group, one scrolled
# frame; on one core. Goals: a scrolled frame well under a 60 Hz frame (16.7 ms), select-all under 100 ms.
# Run through scripts/bench (it builds app-page-candidate-list and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
taskset -c 0 "$bin/app-page-candidate-list" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
