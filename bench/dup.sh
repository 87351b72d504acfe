#!/usr/bin/env bash
# Duplicate search against jdupes, rmlint and fdupes on a generated tree, warm cache. Checks that our groups
# equal the tree's known duplicate groups; then ours against jdupes paired on two, four and eight cores at raised
# priority (ratios of each round, medians), quiet and beside a load; then all four side by side; then peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:-$PWD/build/release/bench}"
base=/tmp/spacewren-bench/dups
tree="$base/tree"
work="$(mktemp -d /tmp/spacewren-dup-bench.XXXXXX)"
source bench/busy-load.sh
trap 'stop_load; rm -rf "$work"' EXIT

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
echo "load: $(uptime | sed 's/.*load average/load average/'), $(nproc) cores (a shared machine: ratios of paired runs)"

# Ours against jdupes on two cores, four and eight, paired (goals: wall below 0.50 of jdupes' on two cores, 0.35
# on four, 0.50 on eight): each round runs both (in alternating order) on
# the same cores, each in a session of its own at raised priority (the autogroup scheduler ranks threads only
# within a session), warm cache. Wall and CPU come from the runs' own resource use; the ratios are medians of
# the rounds' ratios. Once on the quiet machine, once beside 12 busy loops on the first two cores.
rounds="${DUP_BENCH_ROUNDS:-7}"
paired() {
echo "-- $1: $(load_now)"
python3 - "$rounds" "$bin/dup-bench" "$tree" <<'PY'
import os, statistics, subprocess, sys, time
rounds, ours_bin, tree = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = {"spacewren": [ours_bin, tree], "jdupes": ["jdupes", "-r", "-q", tree]}
raised = 'echo -15 > /proc/self/autogroup 2>/dev/null; exec nice -n -15 "$@" 2>/dev/null'
def run(cores, command):
    start = time.monotonic()
    child = subprocess.Popen(["bash", "-c", raised, "run", "taskset", "-c", cores] + command,
                             stdout=subprocess.DEVNULL, start_new_session=True)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        sys.exit("%s failed on cores %s" % (command[0], cores))
    return wall, usage.ru_utime + usage.ru_stime
settings = [("2 cores", "0,1"), ("4 cores", "0-3"), ("8 cores", "0-7")]
for label, cores in settings:
    for command in commands.values():
        run(cores, command)  # warm-up
ratios = {label: {"wall": [], "cpu": [], "ours": [], "jdupes": [], "ours_cpu": [], "jdupes_cpu": []}
          for label, _ in settings}
for r in range(rounds):
    for label, cores in settings:
        order = ["spacewren", "jdupes"] if r % 2 == 0 else ["jdupes", "spacewren"]
        got = {name: run(cores, commands[name]) for name in order}
        row = ratios[label]
        row["wall"].append(got["spacewren"][0] / got["jdupes"][0])
        row["cpu"].append(got["spacewren"][1] / got["jdupes"][1])
        row["ours"].append(got["spacewren"][0])
        row["jdupes"].append(got["jdupes"][0])
        row["ours_cpu"].append(got["spacewren"][1])
        row["jdupes_cpu"].append(got["jdupes"][1])
median = statistics.median
print("paired rounds: %d per setting, raised priority, warm cache" % rounds)
for label, _ in settings:
    row = ratios[label]
    bound = {"2 cores": 0.50, "4 cores": 0.35, "8 cores": 0.50}[label]
    goal = "  (goal < %.2f: %s)" % (bound, "met" if median(row["wall"]) < bound else "NOT met")
    print("%s: wall ours/jdupes %.2f (%.2f-%.2f)%s" % (label, median(row["wall"]), min(row["wall"]), max(row["wall"]), goal))
    print("         cpu  ours/jdupes %.2f (%.2f-%.2f); medians ours %.3f s wall %.3f s cpu, jdupes %.3f s wall %.3f s cpu"
          % (median(row["cpu"]), min(row["cpu"]), max(row["cpu"]), median(row["ours"]), median(row["ours_cpu"]),
             median(row["jdupes"]), median(row["jdupes_cpu"])))
PY
echo "   after: $(load_now)"
}
paired quiet
start_load 0,1 12
paired "beside 12 busy loops on cores 0,1"
stop_load

# All four tools side by side on every core, at raised priority.
# rmlint renames an existing output file aside before writing: as root, an output of /dev/null would move the
# device away. Its outputs are files of its own in the work folder.
mkdir -p "$work/rmlint"
setsid bash -c 'echo -15 > /proc/self/autogroup 2>/dev/null; exec nice -n -15 "$@"' run \
  hyperfine --warmup 1 --runs 5 --style basic --export-json "$work/times.json" \
  -n spacewren "$bin/dup-bench $tree" \
  -n jdupes "jdupes -r -q $tree" \
  -n rmlint "rmlint -T df -o summary:$work/rmlint/summary.txt -o json:$work/rmlint/out.json $tree" \
  -n fdupes "fdupes -r -q $tree" >"$work/hyperfine.txt"

# Peak memory: the largest of three runs each. What ours grows by per file is its peak over that of a small
# tree that keeps the same four readers busy (eight pairs of 2 MB copies), shared out over the extra files.
peak() {
  local best=0 kb
  for _ in 1 2 3; do
    kb="$( { /usr/bin/time -f '%M' "$@" >/dev/null; } 2>&1 | tail -n 1)"
    ((kb > best)) && best=$kb
  done
  echo "$best"
}
mkdir -p "$work/small"
for i in 1 2 3 4 5 6 7 8; do
  head -c "$((2000000 + i))" /dev/urandom >"$work/small/$i-a"
  cp "$work/small/$i-a" "$work/small/$i-b"
done
ours_kb="$(peak "$bin/dup-bench" "$tree")"
small_kb="$(peak "$bin/dup-bench" "$work/small")"
jdupes_kb="$(peak jdupes -r -q "$tree")"
files="$(find "$tree" -type f | wc -l)"

python3 - "$work/times.json" "$ours_kb" "$small_kb" "$jdupes_kb" "$files" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours_kb, small_kb, jdupes_kb, files = (int(v) for v in sys.argv[2:6])
ours = results["spacewren"]
for name, r in results.items():
    print("%-10s wall median %.3f s  cpu %.3f s (user %.3f, system %.3f)  wall ratio to spacewren %.2fx"
          % (name, r["median"], r["user"] + r["system"], r["user"], r["system"], r["median"] / ours["median"]))
jdupes = results["jdupes"]
wall = ours["median"] / jdupes["median"]
cpu = (ours["user"] + ours["system"]) / (jdupes["user"] + jdupes["system"])
per_file = (ours_kb - small_kb) * 1024 / max(files - 16, 1)
def verdict(ok):
    return "met" if ok else "NOT met"
print("all cores, unpaired: wall ours/jdupes %.2f, cpu ours/jdupes %.2f (SHA-256 of the same samples and files)"
      % (wall, cpu))
print("peak memory ours %.1f MiB (goal <= 16 MiB: %s), jdupes %.1f MiB"
      % (ours_kb / 1024, verdict(ours_kb <= 16 * 1024), jdupes_kb / 1024))
print("growth ours %.0f bytes per file over a 16-file search (%d files; goal <= 250: %s)"
      % (per_file, files, verdict(per_file <= 250)))
fastest = min(r["median"] for k, r in results.items() if k != "spacewren")
print("goal (below the fastest peer): %s" % verdict(ours["median"] < fastest))
PY
