#!/usr/bin/env bash
# Scan benchmark: one file-scanner pass against gdu and du on the same cached tree, warm cache, for two trees:
# "balanced" (weight spread over many first-level folders) and "lopsided" (one first-level folder holding 90 %
# of the files, six levels deep, as most homes are). Run through scripts/bench (it builds scan-bench and
# exports SPACEWREN_BENCH_BIN). SCAN_BENCH_TREES picks the trees (default "balanced lopsided").
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
work=/tmp/spacewren-bench
runs="${SCAN_BENCH_RUNS:-15}"
files="${SCAN_BENCH_FILES:-420000}"
mkdir -p "$work"
echo "load: $(uptime | sed 's/.*load average/load average/'), $(nproc) cores"

bench_tree() {
  local name="$1" tree="$2"
  shift 2
  python3 bench/make-tree.py "$tree" "$files" "$@"
  echo "-- tree $name: $tree"

  local ours=("$bin/scan-bench" "$tree" --pass-only)
  local gdu=(gdu -n -p -s --no-prefix "$tree")
  local du=(du -s -B1 "$tree")

  # Warm the cache, and check that everyone agrees on the bytes before timing anything.
  local counted our_bytes find_bytes gdu_bytes du_bytes
  counted="$("$bin/scan-bench" "$tree")"
  echo "scan-bench: $counted"
  our_bytes="$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$counted")"
  find_bytes="$(find "$tree" -type f -printf '%D %i %b\n' | sort -u -k1,2 | awk '{s += $3 * 512} END {printf "%.0f", s}')"
  gdu_bytes="$("${gdu[@]}" | awk '{print $1}')"
  du_bytes="$("${du[@]}" | awk '{print $1}')"
  echo "bytes: ours=$our_bytes du=$du_bytes gdu=$gdu_bytes files alone=$find_bytes (all but the last count the folders' own blocks)"
  if [[ "$our_bytes" == "$du_bytes" ]]; then
    echo "bytes check: OK (equal to du, folders' own blocks and hard links once)"
  else
    echo "bytes check: MISMATCH"
  fi

  hyperfine --warmup 3 --runs "$runs" --style basic --export-json "$work/scan-$name.json" \
    -n ours "${ours[*]}" -n gdu "${gdu[*]}" -n du "${du[*]}" >"$work/hyperfine-$name.txt"

  python3 - "$work/scan-$name.json" <<'PY'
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
  local ours_kb gdu_kb
  ours_kb="$(peak "${ours[@]}")"
  gdu_kb="$(peak "${gdu[@]}")"
  echo "peak memory ours $((ours_kb / 1024)) MiB ($ours_kb KiB, goal < 64 MiB), gdu $((gdu_kb / 1024)) MiB ($gdu_kb KiB)"
}

for name in ${SCAN_BENCH_TREES:-balanced lopsided}; do
  case "$name" in
  balanced) bench_tree balanced "$work/tree" ;;
  lopsided) bench_tree lopsided "$work/tree-lopsided" --lopsided ;;
  *) echo "unknown tree: $name" >&2 && exit 2 ;;
  esac
done
echo "load: $(uptime | sed 's/.*load average/load average/')"
