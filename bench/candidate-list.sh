#!/usr/bin/env bash
# Candidate list page over 10,000 and over 100,000 candidates: building and showing the page, select-all of the
# whole group until the page shows it (every main-thread turn of both timed), one scrolled frame; on two cores
# and on eight, then on two cores beside a load (12 busy loops on the same two cores, as a build would be).
# Goals: no main-thread turn over 16 ms while the page is built or all of it is selected, at either length; a
# scrolled frame well under a 60 Hz frame (16.7 ms); select-all of 10,000 shown within 100 ms.
# CANDIDATE_LIST_CORES picks the two cores (default 0,1).
# Run through scripts/bench (it builds app-page-candidate-list and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/busy-load.sh
trap stop_load EXIT INT TERM

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
work=/tmp/spacewren-bench
mkdir -p "$work"
# In a session of its own at raised priority, as the other side of a comparison would be: the machine is
# shared, and the figures are the page's, not the neighbours'.
raised() { setsid -w bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 "$@"' raised "$@"; }
measure() {
  local cores=$1 label=$2
  local before
  before="$(load_now)"
  raised taskset -c "$cores" "$bin/app-page-candidate-list" --benchmark_repetitions=5 \
    --benchmark_out="$work/candidate-list-$label-$cores.json" --benchmark_out_format=json >/dev/null 2> >(grep -v propagateSizeHints >&2)
  python3 bench/turns-report.py "$work/candidate-list-$label-$cores.json" "$label, cores $cores" \
    --load "before: $before; after: $(load_now)" \
    --goal BM_SelectAll/10000/real_time=100 --goal BM_ScrollFrame=16.7
}
two="${CANDIDATE_LIST_CORES:-0,1}"
measure "$two" quiet
measure 0-7 quiet
start_load "$two" 12
measure "$two" loaded
stop_load
