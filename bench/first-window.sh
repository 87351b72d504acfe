#!/usr/bin/env bash
# Time to the first frame of the main window against a bare Qt window's, on a virtual X server: the demo
# ("spacewren --demo") and the live application over a sandbox home of 20,000 files, each launch ended by
# SPACEWREN_BENCH_FIRST_FRAME once its first frame is on the screen. Paired, interleaved rounds on two cores
# and on eight. Goals: demo <= 1.2x the bare window, live <= 1.5x.
# Run through scripts/bench (it builds app-bare-window and spacewren and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
app="$bin/../Spacewren/spacewren"
rounds="${FIRST_WINDOW_ROUNDS:-15}"
work=/tmp/spacewren-bench/first-window
# A user id without an account: the application then takes its home from HOME, so the live side scans the
# sandbox, never the real home of whoever runs the benchmark.
user=54321
mkdir -p "$work"
home="$work/home"
mkdir -p "$home/.config/spacewren" "$home/run"
python3 bench/make-tree.py "$home/tree" 20000
# Past the onboarding: the live application scans as soon as its window is shown.
echo '{"onboardingCompleted": {"bool": true}}' >"$home/.config/spacewren/settings.json"
chown -R "$user:$user" "$home"
chmod 700 "$home/run"

# The X server draws the sides' frames: at the same raised priority as they run.
source bench/virtual-display.sh
start_display "$work/display"
trap stop_display EXIT

echo "load: $(uptime | sed 's/.*load average/load average/'), $(nproc) cores"
# In a session of its own at raised priority, as the other side of a comparison would be: the machine is
# shared, and the figures are the launches', not the neighbours'.
raised() { setsid -w bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 "$@"' raised "$@"; }
for cores in 0,1 0-7; do
  echo "-- cores $cores"
  raised taskset -c "$cores" env -i PATH=/usr/bin:/bin DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" \
    XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent SPACEWREN_BENCH_FIRST_FRAME=1 \
    setpriv --reuid="$user" --regid="$user" --clear-groups \
    python3 bench/interleave.py "$rounds" 2 bare="$bin/app-bare-window" demo="$app --demo" live="$app" \
    --ratio demo/bare:1.2:demo/bare --ratio live/bare:1.5:live/bare --settle 0.3
done
