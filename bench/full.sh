#!/usr/bin/env bash
# Whole-scan benchmark: one scan-coordinator scan of a fixture home whose Documents folder is the scan
# benchmark's tree, against one plain file-scanner pass over that same tree (warm cache). Goal: the whole scan
# costs at most 1.5 times the single pass. Run through scripts/bench (it exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
work=/tmp/spacewren-bench
tree="$work/tree"
home="$work/full-home"
runs="${FULL_BENCH_RUNS:-10}"
files="${SCAN_BENCH_FILES:-420000}"
mkdir -p "$work"

python3 bench/make-tree.py "$tree" "$files"

# A small macOS-shaped home around the tree, so that the rules and finders have something to look at.
mkdir -p "$home/Documents" "$home/Library/Caches/com.example.app" "$home/Library/Logs/Example" \
  "$home/Library/Developer/Xcode/DerivedData" "$home/.local/share/Trash/files" "$home/Downloads"
head -c 200000 /dev/zero >"$home/Library/Caches/com.example.app/cache.db"
head -c 20000 /dev/zero >"$home/Library/Logs/Example/run.log"
head -c 50000 /dev/zero >"$home/.local/share/Trash/files/old.txt"

# The tree itself becomes Documents through a bind mount (no copy, same inodes); without one, the tree is
# built a second time in place.
documents="$home/Documents"
if mountpoint -q "$documents"; then
  umount "$documents"
fi
if mount --bind "$tree" "$documents" 2>/dev/null; then
  trap 'umount "$documents"' EXIT
  echo "Documents: bind mount of $tree"
else
  echo "Documents: no bind mount here, building a copy of the tree"
  python3 bench/make-tree.py "$documents" "$files"
fi

full=("$bin/full-scan" "$home" "$home")
pass=("$bin/scan-bench" "$documents" --pass-only)

# Warm the cache and show what each side saw.
echo "full-scan: $("${full[@]}")"
echo "scan-bench: $("$bin/scan-bench" "$documents")"

hyperfine --warmup 2 --runs "$runs" --style basic --export-json "$work/full.json" \
  -n pass "${pass[*]}" -n full "${full[*]}" >"$work/full-hyperfine.txt"

python3 - "$work/full.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name in ("pass", "full"):
    r = results[name]
    print(f"wall median {name:4s} {r['median']:.3f} s  (min {r['min']:.3f}, max {r['max']:.3f}, user {r['user']:.3f}, system {r['system']:.3f})")
print(f"ratio full/pass {results['full']['median'] / results['pass']['median']:.2f}  (goal <= 1.50)")
PY
