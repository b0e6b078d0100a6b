# SPDX-License-Identifier: GPL-3.0-or-later
# What the kill loops and the first-sight figures share; sourced, with ROOT
# and BUILD set.

# need_built TOOL...: each must be an executable of the build.
need_built() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 2; }
  done
}

# need_commands COMMAND...: each must be on the path.
need_commands() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps --tests)" >&2; exit 2; }
  done
}

# A scratch folder WORK and the processes in PIDS, both gone at the exit.
WORK=$(mktemp -d)
PIDS=()
bench_cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap bench_cleanup EXIT

# start_xvfb: a private X server, DISPLAY set to it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  PIDS+=($!)
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$WORK/display")"
}
