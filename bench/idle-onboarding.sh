#!/usr/bin/env bash
# What an idle screen costs: the demo's welcome step (its drive glyph scanning inside the onboarding card)
# against the demo's overview once its scan is over, each left alone on a virtual X server with a screen
# reader's accessibility bus switched on. For each: the share of one core the application takes over a quiet
# stretch (its user and system time from /proc), then a screen reader's walk of the window over the bus
# (bench/atspi-walk.cpp: role, name, state, place and children of every object), in ms per object.
# Paired, interleaved rounds. Goals: the welcome step under 5 % of a core; its walk no slower per object than
# the overview's (ratio <= 1.2). A still step of the same card (safety) is walked too, as the measure of what
# the card's own objects cost without frames.
# Run through scripts/bench (it builds atspi-walk and spacewren and exports SPACEWREN_BENCH_BIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
app="$bin/../Spacewren/spacewren"
walk="$bin/atspi-walk"
rounds="${IDLE_ROUNDS:-3}"
settle="${IDLE_SETTLE:-6}"
window="${IDLE_SECONDS:-10}"
work=/tmp/spacewren-bench/idle-onboarding
rm -rf "$work"
mkdir -p "$work/run"
chmod 700 "$work/run"

# The X server draws the sides' frames: at the same raised priority as they run.
source bench/virtual-display.sh
start_display "$work/display"
trap stop_display EXIT
echo "load: $(uptime | sed 's/.*load average/load average/'), $(nproc) cores"

# One side: the application on a session bus of its own with the accessibility bus on; prints
# "cpu <percent of a core>" and one "objects … ms/object …" line per walk.
side() {
  local name=$1
  shift
  rm -rf "$work/home"
  mkdir -p "$work/home"
  setsid -w bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 "$@"' raised \
    env -i PATH=/usr/bin:/bin DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/run" \
    APP="$app" WALK="$walk" SETTLE="$settle" WINDOW="$window" TICK="$(getconf CLK_TCK)" \
    dbus-run-session -- bash -c '
      gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null
      "$APP" "$@" >/dev/null 2>&1 & app=$!
      bus=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress | sed "s/^(.\(.*\).,)$/\1/")
      sleep "$SETTLE"
      ticks() { awk "{print \$14 + \$15}" /proc/$app/stat; }
      before=$(ticks)
      sleep "$WINDOW"
      after=$(ticks)
      echo "cpu $(awk -v t=$((after - before)) -v s="$WINDOW" -v hz="$TICK" "BEGIN { printf \"%.2f\", 100 * t / hz / s }")"
      "$WALK" "$bus" 5
      kill -TERM $app
      wait $app || true
    ' side "$@" | sed "s/^/$name /"
}

results="$work/results.txt"
: >"$results"
for round in $(seq "$rounds"); do
  echo "-- round $round"
  side welcome --demo --onboarding-step=welcome | tee -a "$results"
  side still --demo --onboarding-step=safety | tee -a "$results"
  side overview --demo | tee -a "$results"
done

python3 - "$results" <<'PY'
import statistics, sys
cpu, per = {}, {}
for line in open(sys.argv[1]):
    words = line.split()
    if len(words) >= 3 and words[1] == "cpu":
        cpu.setdefault(words[0], []).append(float(words[2]))
    elif len(words) >= 7 and words[1] == "objects":
        per.setdefault(words[0], []).append(float(words[6]))
for side in ("welcome", "still", "overview"):
    print(f"{side}: cpu median {statistics.median(cpu[side]):.2f} % of a core (rounds {cpu[side]}), "
          f"walk median {statistics.median(per[side]):.2f} ms/object")
w, o = statistics.median(cpu["welcome"]), statistics.median(per["welcome"]) / statistics.median(per["overview"])
print(f"goal: welcome step idle {w:.2f} % of a core <= 5: {'met' if w <= 5 else 'MISSED'}")
print(f"goal: welcome walk / overview walk per object {o:.2f} <= 1.2: {'met' if o <= 1.2 else 'MISSED'}")
# The same card without the scanning glyph: what its objects cost to walk when nothing is drawn meanwhile.
s = statistics.median(per["welcome"]) / statistics.median(per["still"])
print(f"welcome walk / still step (safety) walk per object {s:.2f}")
PY
