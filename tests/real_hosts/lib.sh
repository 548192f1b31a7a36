# Shared helpers for the real-host harness. Source it.
HARNESS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# qtractor_program QTRACTOR: the qtractor program given as itself or as the folder build-qtractor (or
# another build) made; prints its path, or fails.
qtractor_program() {
  local q="$1" c
  [ -n "$q" ] || { echo "no qtractor given (-q QTRACTOR, or QTRACTOR=...)" >&2; return 1; }
  for c in "$q" "$q/qtractor" "$q/build/src/qtractor" "$q/qtractor-src/build/src/qtractor"; do
    [ -f "$c" ] && [ -x "$c" ] && { (cd "$(dirname "$c")" && echo "$(pwd)/$(basename "$c")"); return 0; }
  done
  echo "no qtractor program in $q (build one with build-qtractor SOURCE BUILD_DIR)" >&2
  return 1
}

# start_x OUT: Xvfb (free display) + a window manager (WM, openbox unless set); sets DISPLAY, appends
# pids to OUT/pids
start_x() {
  local out="$1"
  Xvfb -displayfd 3 -screen 0 "${SCREEN:-1600x1000x24}" -nolisten tcp 3> "$out/display" > "$out/xvfb.log" 2>&1 &
  echo "xvfb $!" >> "$out/pids"
  for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -dc 0-9 < "$out/display")"
  for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
  local wm="${WM:-openbox}"
  "$wm" > "$out/$wm.log" 2>&1 &
  echo "$wm $!" >> "$out/pids"
  sleep 0.5
}

# private_home OUT: a fresh HOME inside OUT
private_home() {
  local out="$1"
  mkdir -p "$out/home/run" "$out/home/.config" "$out/home/.cache" "$out/home/.local/share"; chmod 700 "$out/home/run"
  export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_CACHE_HOME="$out/home/.cache"
  export XDG_DATA_HOME="$out/home/.local/share" XDG_RUNTIME_DIR="$out/home/run"
}

# stop_all OUT: ends exactly the pids in OUT/pids, last first
stop_all() {
  local out="$1"
  [ -f "$out/pids" ] || return 0
  tac "$out/pids" | while read -r name pid; do
    if kill -0 "$pid" 2> /dev/null; then
      kill "$pid"; for _ in $(seq 30); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2> /dev/null && kill -9 "$pid"
    fi
  done
  : > "$out/pids"
}

# children_report PID: the host's child processes (pid stat command)
children_report() { ps -o pid=,stat=,etimes=,args= --ppid "$1" 2> /dev/null; }
zombies_of() { ps -o pid=,stat=,args= --ppid "$1" 2> /dev/null | awk '$2 ~ /Z/' ; }

shot() { import -window root "$1" 2> /dev/null; }
