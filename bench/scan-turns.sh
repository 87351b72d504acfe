#!/usr/bin/env bash
# The main thread while the live application scans: launches of `spacewren` over a sandbox home of 400,000
# files on a virtual X server, pinned to two cores, each timing every pass of the main thread between two looks
# at its events (bench/preload/main-thread-passes.cpp, preloaded) from the start of its event loop until the
# Overview is filled by the first scan (SPACEWREN_BENCH_FILLED_OVERVIEW ends the launch then, and names when the
# window's first frame was drawn: the scan sets off then). Five launches on otherwise quiet cores, then five
# beside a busy load on the same two cores (bench/busy-load.sh). The passes up to the first frame (the window
# built and drawn) are shown apart; the goals are the scan's: no pass over 16 ms on quiet cores; beside the
# load, the longest pass at most twice the quiet figure.
# Run through scripts/bench (it builds spacewren and the preload and exports SPACEWREN_BENCH_BIN).
# SCAN_TURNS_CORES picks the two cores (default 0,1), SCAN_TURNS_RUNS the launches of each side (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/busy-load.sh
source bench/virtual-display.sh
trap 'stop_load; stop_display' EXIT INT TERM

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
app="$bin/../Spacewren/spacewren"
preload="$bin/libmain-thread-passes.so"
cores="${SCAN_TURNS_CORES:-0,1}"
runs="${SCAN_TURNS_RUNS:-5}"
work=/tmp/spacewren-bench/scan-turns
# A user id without an account: the application then takes its home from HOME, so it scans the sandbox, never
# the real home of whoever runs the benchmark.
user=54321
home="$work/home"
mkdir -p "$home/run"
# In Documents: the scan walks the home's category folders.
mkdir -p "$home/Documents"
python3 bench/make-tree.py "$home/Documents/tree" 400000
# Each launch starts as the first after the onboarding: no folder baseline or history of an earlier one.
fresh_settings() {
  rm -rf "$home/.config/spacewren" "$home/.local/share/spacewren" "$home/.local/state/spacewren"
  mkdir -p "$home/.config/spacewren"
  echo '{"onboardingCompleted": {"bool": true}}' >"$home/.config/spacewren/settings.json"
  chown -R "$user:$user" "$home/.config"
}
chown -R "$user:$user" "$home"
chmod 700 "$home/run"
# The launches write their figures as the sandbox's user.
out="$work/out"
mkdir -p "$out"
chown "$user:$user" "$out"
cp "$preload" "$work/main-thread-passes.so"
chmod 755 "$work/main-thread-passes.so"

start_display "$work/display"

# In a session of its own at raised priority, as the other side of a comparison would be: the machine is
# shared, and the figures are the application's, not the neighbours'.
raised() { setsid -w bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 "$@"' raised "$@"; }
launch() {
  local out=$1
  fresh_settings
  rm -f "$out" "$out.log"
  raised taskset -c "$cores" env -i PATH=/usr/bin:/bin DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" \
    XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    SPACEWREN_BENCH_FILLED_OVERVIEW=1 SPACEWREN_BENCH_PASSES="$out" LD_PRELOAD="$work/main-thread-passes.so" \
    timeout 300 setpriv --reuid="$user" --regid="$user" --clear-groups "$app" >/dev/null 2>"$out.log" || true
  grep -q '^bench: scan ended' "$out.log" && [ -s "$out" ] ||
    { echo "scan-turns: a launch ended before its scan did (see $out.log)" >&2; exit 1; }
}

# Prints one line per launch and the side's figures; `report` leaves the side's longest pass while scanning
# and its count over 16 ms in $work/figures-LABEL.
report() {
  python3 - "$@" <<'PY'
import sys
label, out = sys.argv[1], sys.argv[2]
files = sys.argv[3:]
longest = {"frame": 0.0, "scan": 0.0}
over = {"frame": 0, "scan": 0}
for i, path in enumerate(files, 1):
    marks = {}
    for line in open(path + ".log"):
        if line.startswith("bench: "):
            words = line.split()
            marks[" ".join(words[1:-1])] = int(words[-1])
    frame, ended = marks["first frame"], marks["scan ended"]
    passes = [(int(w[1]), float(w[2])) for w in (l.split() for l in open(path)) if w[0] == "pass"]
    before = [ms for start, ms in passes if start < frame]
    during = [ms for start, ms in passes if start >= frame]
    slow = [f"{ms:.1f} ms at {(start - frame) / 1e6:.0f} ms" for start, ms in passes if start >= frame and ms > 16]
    print(f"  launch {i}: up to the first frame {len(before)} passes, longest {max(before, default=0):.1f} ms; "
          f"scan {(ended - frame) / 1e9:.2f} s, {len(during)} passes up to the filled Overview, "
          f"longest {max(during, default=0):.1f} ms, {sum(ms > 16 for ms in during)} over 16 ms"
          + (f" ({', '.join(slow[:5])} after the first frame)" if slow else ""))
    longest["frame"] = max(longest["frame"], max(before, default=0))
    longest["scan"] = max(longest["scan"], max(during, default=0))
    over["frame"] += sum(ms > 16 for ms in before)
    over["scan"] += sum(ms > 16 for ms in during)
print(f"  {label}: up to the first frame longest {longest['frame']:.1f} ms, {over['frame']} over 16 ms; "
      f"while scanning longest {longest['scan']:.1f} ms, {over['scan']} over 16 ms")
open(out, "w").write(f"{longest['scan']:.1f} {over['scan']}\n")
PY
}

side() {
  local label=$1
  echo "-- $label, cores $cores; before: $(load_now)"
  local files=()
  for i in $(seq "$runs"); do
    launch "$out/passes-$label-$i"
    files+=("$out/passes-$label-$i")
  done
  report "$label" "$work/figures-$label" "${files[@]}"
  echo "  after: $(load_now)"
}

# One launch unmeasured: the tree and the program in the page cache, as for every launch after it.
launch "$out/passes-warm"
side quiet
start_load "$cores" 12
side loaded
stop_load
read -r quiet quiet_over <"$work/figures-quiet"
read -r loaded loaded_over <"$work/figures-loaded"
twice="$(awk -v q="$quiet" 'BEGIN { print 2 * q }')"
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b ? "met" : "NOT met") }'; }
echo "passes over 16 ms while scanning beside the load: $loaded_over in $runs launches (no goal of its own)"
echo "longest main-thread pass while scanning beside the load: $loaded ms (goal $twice, twice the quiet figure): $(verdict "$loaded" "$twice")"
echo "passes over 16 ms while scanning: $quiet_over in $runs launches (goal 0): $(verdict "$quiet_over" 0)"
echo "longest main-thread pass while scanning: $quiet ms (goal 16): $(verdict "$quiet" 16)"
