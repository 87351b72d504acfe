# Sourced by the drivers that draw on a display: start_display FILE starts a virtual X server at raised
# priority, as the sides it draws for run, and sets `display` to its name. A desktop's server never resets (its
# window manager and panels stay connected); without -noreset this one would reset after every launch, and the
# next launch would wait for the reset inside its timing. The caller traps stop_display.
xvfb=""

start_display() {
  local file=$1
  rm -f "$file"
  setsid bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 Xvfb -displayfd 3 -screen 0 1600x1000x24 \
    -nolisten tcp -ac -noreset' 3>"$file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  display=":$(head -n1 "$file")"
}

stop_display() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
