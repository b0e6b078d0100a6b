#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the panel costs on Wayland beside X11, in one run: the player plays
# the demo disc with the panel shown, for PRESENT_SECONDS (default 20) a
# round, PRESENT_ROUNDS rounds (default 3), each round once under Xvfb alone
# (X11, the direct path) and once under weston nested in the same kind of
# Xvfb (x11 back end, pixman renderer). Printed for each: CPU seconds per
# second of the player, of the display server (Xvfb; weston, and the Xvfb
# under it), and the frames the panel put a second.
#
#   bench/wayland-present.sh [BUILD_DIR]      (default: build)
#
# QUORVANE_PRESENT=qt in the environment measures Qt's own painting on both.
# Every loop is bounded; every process started here is ended by its id.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${PRESENT_SECONDS:-20}
rounds=${PRESENT_ROUNDS:-3}
player=$PWD/$build/src/quorvane-cdplayer
catalogue=$PWD/$build/src/tools/catalogue/quorvane-catalogue
[ -x "$player" ] || { echo "wayland-present: build $player first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_CACHE_HOME=$work/cache
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
bash tests/support/set_setting.sh "$catalogue" "Look Up Names" 0
export QUORVANE_CDROM=demo QUORVANE_TRACE=frames
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# CPU seconds a process has used so far, all its threads, to the nanosecond
# (the scheduler's own account; the tick count of /proc/PID/stat is too
# coarse for a few milliseconds a second).
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.6f\n", ns / 1e9 }'; }

# wait_for TEST ARG: up to 10 s until `test TEST ARG` holds.
wait_for() {
  for _ in $(seq 100); do
    test "$1" "$2" && return 0
    sleep 0.1
  done
  echo "wayland-present: gave up waiting for $2" >&2
  exit 1
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  pids+=("$xvfb")
  wait_for -s "$work/display"
  export DISPLAY=":$(cat "$work/display")"
  rm -f "$work/display"
}

# measure NAME SERVER_PIDS...: the player started already as $play; waits
# for its first second, then measures `seconds` of it.
measure() {
  local name=$1 t0 t1 p0 p1 s0=() s1=() f0 f1 line
  shift
  sleep 3
  f0=$(grep -c '^frame$' "$work/player.log" || true)
  p0=$(cpu "$play")
  for s in "$@"; do s0+=("$(cpu "$s")"); done
  t0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(date +%s.%N)
  p1=$(cpu "$play")
  for s in "$@"; do s1+=("$(cpu "$s")"); done
  f1=$(grep -c '^frame$' "$work/player.log" || true)
  line=$(awk -v a="$p0" -v b="$p1" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "player %.5f", (b - a) / (t1 - t0) }')
  for i in "${!s0[@]}"; do
    line+=$(awk -v a="${s0[$i]}" -v b="${s1[$i]}" -v t0="$t0" -v t1="$t1" \
      'BEGIN { printf "  server%d %.5f", '"$i"' + 1, (b - a) / (t1 - t0) }')
  done
  line+=$(awk -v a="$f0" -v b="$f1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "  frames/s %.1f", (b - a) / (t1 - t0) }')
  echo "$name: $line"
}

for round in $(seq "$rounds"); do
  echo "round $round"
  # X11: the player straight on Xvfb.
  start_xvfb
  "$player" >"$work/player.log" 2>&1 &
  play=$!
  pids+=("$play")
  measure "  X11 (server1 Xvfb)" "$xvfb"
  kill "$play"; wait "$play" 2>/dev/null || true
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true

  # Wayland: weston in an Xvfb, the player on weston.
  start_xvfb
  weston --backend=x11-backend.so --use-pixman --width=800 --height=600 --socket=qv-bench \
    --idle-time=0 >/dev/null 2>&1 &
  weston=$!
  pids+=("$weston")
  wait_for -S "$XDG_RUNTIME_DIR/qv-bench"
  WAYLAND_DISPLAY=qv-bench QT_QPA_PLATFORM=wayland "$player" >"$work/player.log" 2>&1 &
  play=$!
  pids+=("$play")
  measure "  Wayland (server1 weston, server2 its Xvfb)" "$weston" "$xvfb"
  kill "$play"; wait "$play" 2>/dev/null || true
  kill "$weston"; wait "$weston" 2>/dev/null || true
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
done
