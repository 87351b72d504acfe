#!/usr/bin/env bash
# Duplicate search against jdupes, rmlint and fdupes on a generated tree, warm cache.
# Checks that our groups equal the tree's known duplicate groups, then times all four with hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:-$PWD/build/release/bench}"
base=/tmp/spacewren-bench/dups
tree="$base/tree"
work="$(mktemp -d /tmp/spacewren-dup-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

python3 bench/make-dup-tree.py "$base"
echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sh --apparent-size "$tree" | cut -f1)"

# Warm the page cache.
find "$tree" -type f -print0 | xargs -0 cat > /dev/null

"$bin/dup-bench" "$tree" --groups "$work/ours.txt"
python3 - "$base/expected-groups.txt" "$work/ours.txt" <<'PY'
import sys
expected_lines = [l.rstrip("\n") for l in open(sys.argv[1]) if l.strip()]
ours_lines = [l.rstrip("\n") for l in open(sys.argv[2]) if l.strip()]
canonical = {}
expected = set()
for line in expected_lines:
    members = []
    for member in line.split("\t"):
        names = member.split("|")
        for name in names:
            canonical[name] = names[0]
        members.append(names[0])
    expected.add(frozenset(members))
ours = set()
for line in ours_lines:
    ours.add(frozenset(canonical.get(p, p) for p in line.split("\t")))
missing = expected - ours
false = ours - expected
print("check: expected=%d found=%d missing=%d false=%d" % (len(expected), len(ours), len(missing), len(false)))
sys.exit(0 if not missing and not false else 1)
PY

cd "$work" # rmlint and friends write nothing into the tree or the repository
# rmlint renames an existing output file aside before writing: as root, an output of /dev/null would move the
# device away. Its outputs are files of its own in the work folder.
mkdir -p "$work/rmlint"
hyperfine --warmup 1 --runs 7 --export-json "$work/times.json" \
  -n spacewren "$bin/dup-bench $tree" \
  -n jdupes "jdupes -r -q $tree" \
  -n rmlint "rmlint -T df -o summary:$work/rmlint/summary.txt -o json:$work/rmlint/out.json $tree" \
  -n fdupes "fdupes -r -q $tree"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
ours = results["spacewren"]
fastest = min(v for k, v in results.items() if k != "spacewren")
for name, median in results.items():
    print("%-10s median %.3f s  ratio to spacewren %.2fx" % (name, median, median / ours))
print("goal (below the fastest peer): %s" % ("met" if ours < fastest else "NOT met"))
PY
