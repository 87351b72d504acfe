#!/usr/bin/env bash
# The main thread while the live application scans: launches of `spacewren` over a sandbox home of 400,000
# files on a virtual X server, pinned to two cores, each timing every pass of the main thread between two looks
# at its events (bench/preload/main-thread-passes.cpp, preloaded) from the start of its event loop until the
# Overview is filled by the first scan (SPACEWREN_BENCH_FILLED_OVERVIEW ends the launch then, and names when the
# window's first frame was drawn: the scan sets off then). Five launches on otherwise quiet cores, then five
# beside a busy load on the same two cores (bench/busy-load.sh). The passes up to the first frame (the window
# built and drawn) are shown apart; the goals are the scan's: no pass over 16 ms on quiet cores; beside the
# load, the longest pass at most twice the quiet figure.
# Then the application at the default priority, as a user's desktop starts it, beside four busy loops at the
# default priority on the same two cores: first in a session of their own, then in the application's own
# session (one shell starts both, as from a terminal where a build runs: one scheduling group). Goal: the scan
# there takes at most four times as long as beside the other session's loops. Last, launches beside the loops
# of their own session sent SIGTERM half a second into the scan: each ends within 5 s.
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
# In a session of its own at the default priority, as a user's desktop starts it.
plain() { setsid -w "$@"; }
# In one session with four busy loops at the default priority, all pinned to the same cores, as a program
# started from a terminal where a build runs: one scheduling group for both.
beside_own_loops() {
  setsid -w bash -c '
    cores=$1
    shift
    for _ in 1 2 3 4; do taskset -c "$cores" bash -c "while :; do :; done" & done
    loops=$(jobs -p)
    status=0
    "$@" || status=$?
    kill $loops
    exit $status' own "$cores" "$@"
}
# The application as a launch starts it: the sandbox's user, home and display, pinned to the cores.
app_command=()
set_app_command() {
  local out=$1
  app_command=(taskset -c "$cores" env -i PATH=/usr/bin:/bin DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home"
    XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    SPACEWREN_BENCH_FILLED_OVERVIEW=1 SPACEWREN_BENCH_PASSES="$out" LD_PRELOAD="$work/main-thread-passes.so"
    setpriv --reuid="$user" --regid="$user" --clear-groups "$app")
}
# launch OUT [HOW]: one launch through HOW (raised by default) until the Overview is filled.
launch() {
  local out=$1 how=${2:-raised}
  fresh_settings
  rm -f "$out" "$out.log"
  set_app_command "$out"
  "$how" timeout 300 "${app_command[@]}" >/dev/null 2>"$out.log" || true
  grep -q '^bench: scan ended' "$out.log" && [ -s "$out" ] ||
    { echo "scan-turns: a launch ended before its scan did (see $out.log)" >&2; exit 1; }
}
# quit_launch OUT: a launch beside the busy loops of its own session, sent SIGTERM half a second into its scan;
# prints how long it took to end after that, in seconds (or "never" after a minute, when it is killed).
quit_launch() {
  local out=$1
  fresh_settings
  rm -f "$out" "$out.log"
  set_app_command "$out"
  beside_own_loops bash -c '
    log=$1
    shift
    "$@" >/dev/null 2>"$log" &
    app=$!
    until grep -q "^bench: first frame" "$log" 2>/dev/null; do
      kill -0 "$app" 2>/dev/null || exit 1
      sleep 0.05
    done
    sleep 0.5
    grep -q "^bench: scan ended" "$log" && exit 2
    start=$(date +%s%N)
    kill -TERM "$app"
    for _ in $(seq 600); do
      kill -0 "$app" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$app" 2>/dev/null; then
      kill -KILL "$app"
      echo never
    else
      echo $((($(date +%s%N) - start) / 1000000))
    fi' quit "$out.log" "${app_command[@]}" || {
    echo "scan-turns: a quit launch failed, or its scan ended before the quit (see $out.log)" >&2
    exit 1
  }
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

# The scan's length in each launch, first frame to filled Overview, in seconds: one figure a line.
scan_seconds() {
  for f in "$@"; do
    awk '$1 == "bench:" && $2 == "first" { s = $4 } $1 == "bench:" && $2 == "scan" { e = $4 }
      END { printf "%.2f\n", (e - s) / 1e9 }' "$f.log"
  done
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# busy_side LABEL HOW: launches at the default priority beside four busy loops; leaves the median scan length
# in $work/scan-LABEL.
busy_side() {
  local label=$1 how=$2
  echo "-- $label, cores $cores; before: $(load_now)"
  local files=()
  for i in $(seq "$runs"); do
    launch "$out/passes-$label-$i" "$how"
    files+=("$out/passes-$label-$i")
  done
  echo "  scan lengths: $(scan_seconds "${files[@]}" | tr '\n' ' ')s"
  report "$label" "$work/figures-$label" "${files[@]}"
  scan_seconds "${files[@]}" | median >"$work/scan-$label"
  echo "  after: $(load_now)"
}

# One launch unmeasured: the tree and the program in the page cache, as for every launch after it.
launch "$out/passes-warm"
side quiet
start_load "$cores" 12
side loaded
stop_load
# Four busy loops at the default priority, in another session, then in the application's own.
start_load "$cores" 4 0
busy_side "beside another session's loops" plain
stop_load
busy_side "beside its own session's loops" beside_own_loops
echo "-- quit during a scan beside its own session's loops, cores $cores"
quits=()
for i in $(seq "$runs"); do
  quit="$(quit_launch "$out/passes-quit-$i")" || exit 1
  quits+=("$quit")
done
echo "  ms from SIGTERM to the end: ${quits[*]}"
read -r quiet quiet_over <"$work/figures-quiet"
read -r loaded loaded_over <"$work/figures-loaded"
other_scan="$(cat "$work/scan-beside another session's loops")"
own_scan="$(cat "$work/scan-beside its own session's loops")"
ratio="$(awk -v a="$own_scan" -v b="$other_scan" 'BEGIN { printf "%.1f", a / b }')"
slowest_quit="$(printf '%s\n' "${quits[@]}" | awk '$1 == "never" { n = 1 } $1 > m { m = $1 } END { if (n) print "never"; else printf "%.1f", m / 1000 }')"
twice="$(awk -v q="$quiet" 'BEGIN { print 2 * q }')"
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a != "never" && a <= b ? "met" : "NOT met") }'; }
echo "passes over 16 ms while scanning beside the load: $loaded_over in $runs launches (no goal of its own)"
echo "longest main-thread pass while scanning beside the load: $loaded ms (goal $twice, twice the quiet figure): $(verdict "$loaded" "$twice")"
echo "passes over 16 ms while scanning: $quiet_over in $runs launches (goal 0): $(verdict "$quiet_over" 0)"
echo "longest main-thread pass while scanning: $quiet ms (goal 16): $(verdict "$quiet" 16)"
echo "scan beside a busy program of its own session: $own_scan s (${ratio}× beside it in another session; goal 4): $(verdict "$ratio" 4)"
echo "quit during that scan: $slowest_quit s (goal 5): $(verdict "$slowest_quit" 5)"
