#!/usr/bin/env bash
# Scan benchmark: one file-scanner pass against the floor walker (a minimal parallel getdents64 + statx walk,
# bench/floor-walk.cpp), gdu and du on the same cached tree, warm cache, for two trees: "balanced" (weight
# spread over many first-level folders) and "lopsided" (one first-level folder holding 90 % of the files, six
# levels deep, as most homes are). On two cores and on eight, each side pinned the same way and run in a
# session of its own at raised priority. Goal: the pass within 1.10 times the floor by wall time, on two cores
# and on eight; gdu and du are shown beside it. Run through scripts/bench (it builds scan-bench and floor-walk
# and exports SPACEWREN_BENCH_BIN). SCAN_BENCH_TREES picks the trees (default "balanced lopsided"),
# SCAN_BENCH_CORES the CPU lists (default "0,1 0-7"), SCAN_BENCH_WORK the folder for trees and results (default
# /tmp/spacewren-bench), SCAN_BENCH_PEERS=0 leaves gdu and du out.
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
work="${SCAN_BENCH_WORK:-/tmp/spacewren-bench}"
runs="${SCAN_BENCH_RUNS:-15}"
files="${SCAN_BENCH_FILES:-420000}"
peers="${SCAN_BENCH_PEERS:-1}"
mkdir -p "$work"
echo "load: $(uptime | sed 's/.*load average/load average/'), $(nproc) cores"
raised() { setsid -w bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 "$@"' raised "$@"; }

bench_tree() {
  local name="$1" tree="$2"
  shift 2
  python3 bench/make-tree.py "$tree" "$files" "$@"
  echo "-- tree $name: $tree"

  local ours=("$bin/scan-bench" "$tree" --pass-only)
  local floor=("$bin/floor-walk" "$tree")
  local gdu=(gdu -n -p -s --no-prefix "$tree")
  local du=(du -s -B1 "$tree")

  # Warm the cache, and check that everyone agrees on the bytes before timing anything.
  local counted our_bytes floor_bytes find_bytes du_bytes
  counted="$("$bin/scan-bench" "$tree")"
  echo "scan-bench: $counted"
  our_bytes="$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$counted")"
  floor_bytes="$("${floor[@]}" | sed -n 's/.*bytes=\([0-9]*\).*/\1/p')"
  find_bytes="$(find "$tree" -type f -printf '%D %i %b\n' | sort -u -k1,2 | awk '{s += $3 * 512} END {printf "%.0f", s}')"
  du_bytes="$("${du[@]}" | awk '{print $1}')"
  echo "bytes: ours=$our_bytes floor=$floor_bytes du=$du_bytes files alone=$find_bytes (all but the last count the folders' own blocks)"
  if [[ "$our_bytes" == "$du_bytes" && "$floor_bytes" == "$du_bytes" ]]; then
    echo "bytes check: OK (ours and the floor equal to du, folders' own blocks and hard links once)"
  else
    echo "bytes check: MISMATCH"
  fi

  local cores
  for cores in ${SCAN_BENCH_CORES:-0,1 0-7}; do
    echo "cores $cores:"
    # The goal's ratio from interleaved rounds, so that the shared machine's load falls on both alike.
    raised taskset -c "$cores" python3 bench/interleave.py "$runs" 3 "pass=${ours[*]}" "floor=${floor[*]}" \
      --ratio "pass/floor:1.10:pass/floor ($name tree, cores $cores)"
    if ((peers)); then
      raised taskset -c "$cores" hyperfine --warmup 3 --runs "$runs" --style basic \
        --export-json "$work/scan-$name-$cores.json" -n ours "${ours[*]}" -n gdu "${gdu[*]}" -n du "${du[*]}" \
        >"$work/hyperfine-$name-$cores.txt"
      python3 - "$work/scan-$name-$cores.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name, r in results.items():
    print(f"  wall median {name:5s} {r['median']:.3f} s  (min {r['min']:.3f}, max {r['max']:.3f}, user {r['user']:.3f}, system {r['system']:.3f})")
print(f"  ratio pass/gdu {results['ours']['median'] / results['gdu']['median']:.2f}")
print(f"  ratio pass/du  {results['ours']['median'] / results['du']['median']:.2f}")
PY
    fi
  done

  peak() {
    local best=0 kb
    for _ in 1 2 3; do
      kb="$( { /usr/bin/time -f '%M' "$@" >/dev/null; } 2>&1 | tail -n 1)"
      ((kb > best)) && best=$kb
    done
    echo "$best"
  }
  local ours_kb floor_kb gdu_kb
  ours_kb="$(peak "${ours[@]}")"
  floor_kb="$(peak "${floor[@]}")"
  if ((peers)); then
    gdu_kb="$(peak "${gdu[@]}")"
    echo "peak memory ours $((ours_kb / 1024)) MiB ($ours_kb KiB, goal < 64 MiB), floor $((floor_kb / 1024)) MiB, gdu $((gdu_kb / 1024)) MiB ($gdu_kb KiB)"
  else
    echo "peak memory ours $((ours_kb / 1024)) MiB ($ours_kb KiB, goal < 64 MiB), floor $((floor_kb / 1024)) MiB"
  fi
}

# A tree of another size lives beside the default one rather than replacing it.
suffix=""
((files == 420000)) || suffix="-$files"
for name in ${SCAN_BENCH_TREES:-balanced lopsided}; do
  case "$name" in
  balanced) bench_tree balanced "$work/tree$suffix" ;;
  lopsided) bench_tree lopsided "$work/tree-lopsided$suffix" --lopsided ;;
  *) echo "unknown tree: $name" >&2 && exit 2 ;;
  esac
done
echo "load: $(uptime | sed 's/.*load average/load average/')"
