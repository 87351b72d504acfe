"""Prints the medians of a Google Benchmark JSON report: each benchmark's time and each main-thread turn
figure (counters named ...LongestTurnMs / ...TurnsOver16ms) against its goal.
Each verdict names its run (the label), so that gathered goal lines still say which run they came from.
Usage: turns-report.py REPORT.json LABEL [--load TEXT] [--goal NAME=MS ...]"""
import json
import statistics
import sys

report = json.load(open(sys.argv[1]))
label = sys.argv[2]
goals = {}
load = None
args = sys.argv[3:]
while args:
    if args[0] == "--load":
        load = args[1]
        args = args[2:]
    elif args[0] == "--goal":
        name, ms = args[1].split("=")
        goals[name] = float(ms)
        args = args[2:]
    else:
        sys.exit(f"unknown argument {args[0]}")

runs = {}
for entry in report["benchmarks"]:
    if entry.get("run_type") != "iteration":
        continue
    runs.setdefault(entry["run_name"], []).append(entry)

print(f"-- {label}")
if load:
    print(f"load: {load}")
for name, entries in runs.items():
    unit = entries[0]["time_unit"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]
    real = statistics.median(e["real_time"] * scale for e in entries)
    line = f"{name}: median {real:.2f} ms of {len(entries)} runs"
    if name in goals:
        verdict = "met" if real <= goals[name] else "NOT met"
        line += f" (goal <= {goals[name]:g} ms: {verdict}) [{label}]"
    print(line)
    counters = [k for k in entries[0] if k.lower().endswith(("longestturnms", "turnsover16ms"))
                or k in ("rows", "rowsOnScreen")]
    for key in counters:
        values = [e[key] for e in entries]
        value = statistics.median(values)
        text = f"  {key}: median {value:.2f} (max {max(values):.2f})"
        if key.lower().endswith("longestturnms"):
            text += f"  goal <= 16 ms: {'met' if value <= 16 else 'NOT met'} [{label}]"
        elif key.lower().endswith("turnsover16ms"):
            text += f"  goal 0: {'met' if value == 0 else 'NOT met'} [{label}]"
        print(text)
