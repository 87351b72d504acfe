#!/usr/bin/env bash
# Scan benchmark: one file-scanner pass against gdu and du on the same cached tree, warm cache.
# Run through scripts/bench (it builds scan-bench and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
work=/tmp/spacewren-bench
tree="$work/tree"
runs="${SCAN_BENCH_RUNS:-15}"
mkdir -p "$work"

python3 bench/make-tree.py "$tree" "${SCAN_BENCH_FILES:-420000}"

ours=("$bin/scan-bench" "$tree" --pass-only)
gdu=(gdu -n -p -s --no-prefix "$tree")
du=(du -s -B1 "$tree")

# Warm the cache, and check that everyone agrees on the bytes before timing anything.
counted="$("$bin/scan-bench" "$tree")"
echo "scan-bench: $counted"
our_bytes="$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$counted")"
find_bytes="$(find "$tree" -type f -printf '%D %i %b\n' | sort -u -k1,2 | awk '{s += $3 * 512} END {printf "%.0f", s}')"
gdu_bytes="$("${gdu[@]}" | awk '{print $1}')"
du_bytes="$("${du[@]}" | awk '{print $1}')"
echo "bytes: ours=$our_bytes find=$find_bytes gdu=$gdu_bytes du=$du_bytes (gdu and du also count the folders' own blocks)"
if [[ "$our_bytes" == "$find_bytes" ]]; then
  echo "bytes check: OK (equal to the find sum of allocated bytes, hard links once)"
else
  echo "bytes check: MISMATCH"
fi

hyperfine --warmup 3 --runs "$runs" --style basic --export-json "$work/scan.json" \
  -n ours "${ours[*]}" -n gdu "${gdu[*]}" -n du "${du[*]}" >"$work/hyperfine.txt"

python3 - "$work/scan.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
median = {name: results[name]["median"] for name in ("ours", "gdu", "du")}
for name in ("ours", "gdu", "du"):
    r = results[name]
    print(f"wall median {name:4s} {median[name]:.3f} s  (min {r['min']:.3f}, max {r['max']:.3f}, user {r['user']:.3f}, system {r['system']:.3f})")
print(f"ratio ours/gdu {median['ours'] / median['gdu']:.2f}  (goal <= 0.50)")
print(f"ratio ours/du  {median['ours'] / median['du']:.2f}")
PY

peak() {
  local best=0 kb
  for _ in 1 2 3; do
    kb="$( { /usr/bin/time -f '%M' "$@" >/dev/null; } 2>&1 | tail -n 1)"
    ((kb > best)) && best=$kb
  done
  echo "$best"
}
ours_kb="$(peak "${ours[@]}")"
gdu_kb="$(peak "${gdu[@]}")"
echo "peak memory ours $((ours_kb / 1024)) MiB ($ours_kb KiB, goal < 64 MiB), gdu $((gdu_kb / 1024)) MiB ($gdu_kb KiB)"
