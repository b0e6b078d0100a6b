# SPDX-License-Identifier: GPL-3.0-or-later
# The processes a whole-program bench starts, in `pids`, each ended by its
# id; sourced by run-peers.sh and sound-server.sh.
pids=()

# forget PID: it has ended and been waited for.
forget() {
  local kept=() p
  for p in "${pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}

# finish PID: asks it to end as a session would, waits (bounded), then
# makes sure.
finish() {
  kill -TERM "$1" 2>/dev/null || true
  timeout 20 tail --pid="$1" -f /dev/null || kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  forget "$1"
}

# wait_for SECONDS COMMAND...: until COMMAND succeeds, bounded.
wait_for() {
  local tries=$(($1 * 20))
  shift
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
