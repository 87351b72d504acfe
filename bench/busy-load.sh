# Sourced by the turn drivers: a load beside the benchmark, as a build on the same cores would be.
# start_load CORES COUNT [LOAD]: COUNT busy loops pinned to CORES, in a session of their own at normal priority,
# then waits (two and a half minutes at most) until the one-minute load average reaches LOAD (default 10). stop_load ends them; the
# caller traps it so that no loop outlives the driver.
load_session=""

start_load() {
  local cores=$1 count=$2 wanted=${3:-10}
  setsid taskset -c "$cores" nice -n 0 bash -c '
    for ((i = 0; i < $1; i++)); do (while :; do :; done) & done
    wait' load "$count" &
  load_session=$!
  local waited=0
  while (($(cut -d. -f1 /proc/loadavg) < wanted && waited < 150)); do
    sleep 5
    waited=$((waited + 5))
  done
}

stop_load() {
  if [ -n "$load_session" ]; then
    # The session's leader and its loops share one process group.
    kill -- "-$load_session" 2>/dev/null || true
    wait "$load_session" 2>/dev/null || true
    load_session=""
  fi
}

# The one-minute load average and the number of cores, as printed beside each figure.
load_now() {
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
}
