#!/usr/bin/env python3
"""Times several commands in turn, round after round (the order rotating each round), so that a shared
machine's changing load falls on every side alike; prints each command's median wall and CPU time and, for
each ratio asked for, the median of the per-round ratios.

Usage: interleave.py RUNS WARMUP NAME=COMMAND... [--ratio A/B:GOAL:LABEL]... [--settle SECONDS]
Commands are split on spaces (no quoting). Run it pinned and at raised priority; its children inherit both.
--settle pauses before each launch, so that what one launch leaves to be cleaned up (the kernel freeing its
memory, a server its resources) is not timed inside the next.
"""
import os
import statistics
import subprocess
import sys
import time


def run(command, settle=0.0):
    if settle:
        time.sleep(settle)
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"interleave: {' '.join(command)} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands, ratios, settle = {}, [], 0.0
    args = sys.argv[3:]
    while args:
        arg = args.pop(0)
        if arg == "--settle":
            settle = float(args.pop(0))
        elif arg == "--ratio":
            spec = args.pop(0).split(":")
            ratios.append((spec[0].split("/"), float(spec[1]) if len(spec) > 1 and spec[1] else None,
                           spec[2] if len(spec) > 2 else spec[0]))
        else:
            name, command = arg.split("=", 1)
            commands[name] = command.split()
    names = list(commands)
    for _ in range(warmup):
        for name in names:
            run(commands[name], settle)
    wall = {name: [] for name in names}
    cpu = {name: [] for name in names}
    for round_ in range(runs):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            w, c = run(commands[name], settle)
            wall[name].append(w)
            cpu[name].append(c)
    for name in names:
        print(f"  wall median {name:5s} {statistics.median(wall[name]):.3f} s  (min {min(wall[name]):.3f}, "
              f"max {max(wall[name]):.3f}; cpu median {statistics.median(cpu[name]):.3f} s)")
    for (a, b), goal, label in ratios:
        per_round = [x / y for x, y in zip(wall[a], wall[b])]
        cpu_ratio = statistics.median(x / y for x, y in zip(cpu[a], cpu[b]))
        verdict = ""
        if goal is not None:
            verdict = f"  (goal <= {goal:.2f}: {'met' if statistics.median(per_round) <= goal else 'NOT met'})"
        print(f"  ratio {label} wall {statistics.median(per_round):.2f}{verdict}, cpu {cpu_ratio:.2f}  "
              f"[{runs} interleaved rounds, median of per-round ratios]")


if __name__ == "__main__":
    main()
