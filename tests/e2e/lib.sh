# SPDX-License-Identifier: GPL-3.0-or-later
# Shared steps of the whole-program tests: a private X server, private
# settings, the player started and found, screenshots probed.
set -euo pipefail

E2E_TMP=$(mktemp -d)
E2E_PIDS=()
e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$E2E_TMP/player.log" ] && sed 's/^/player: /' "$E2E_TMP/player.log" >&2
  exit 1
}

# Starts Xvfb on a free display and points DISPLAY at it.
start_x() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$E2E_TMP/display" \
    2>"$E2E_TMP/xvfb.log" &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do
    [ -s "$E2E_TMP/display" ] && break
    sleep 0.1
  done
  [ -s "$E2E_TMP/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$E2E_TMP/display")"
  export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/run"
  mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  export XDG_CACHE_HOME="$E2E_TMP/cache"
  unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
  [ -n "${PLAYER:-}" ] && settings_value "Look Up Names" 0
  return 0
}

# settings_value NAME VALUE: writes a value into the player's settings before
# it starts, through the catalogue tool built beside it. No whole-program
# test asks the online databases unless it points them at its own server,
# so every start_x turns the lookups off first.
settings_value() {
  local tool=${CATALOGUE:-$(dirname "$PLAYER")/tools/catalogue/quorvane-catalogue}
  bash "$(dirname "${BASH_SOURCE[0]}")/../support/set_setting.sh" "$tool" "$1" "$2" ||
    fail "cannot set $1 in the settings"
}

# Starts the player (with any arguments given) and waits for its window;
# sets PLAYER_PID and PLAYER_WID.
start_player() {
  "$PLAYER" "$@" >"$E2E_TMP/player.log" 2>&1 &
  PLAYER_PID=$!
  E2E_PIDS+=("$PLAYER_PID")
  PLAYER_WID=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane CD Player$' | head -1) ||
    fail "no player window"
}

# wait_line FILE REGEX WHAT: waits up to 10 s for a line of FILE to match.
wait_line() {
  for _ in $(seq 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$3"
}

# expect WHAT WANTED COMMAND...: runs the command until it prints WANTED,
# for up to 5 s.
expect() {
  local what=$1 want=$2 got=""
  shift 2
  for _ in $(seq 50); do
    got=$("$@" 2>&1) && [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$what: wanted '$want', got '$got'"
}

# shot FILE: the player's window as a PNG.
shot() { import -window "$PLAYER_WID" "$1"; }

# wait_pixels FILE "X,Y=#rrggbb ..." : takes screenshots until every pixel
# shows its colour (the first frames may not be painted yet).
wait_pixels() {
  local file=$1 expect=$2 got want points=() colours=()
  for p in $expect; do
    points+=("${p%%=*}")
    colours+=("${p#*=}")
  done
  want=$(printf '%s\n' "${colours[@]}")
  for _ in $(seq 50); do
    shot "$file"
    got=$("$PROBE" "$file" "${points[@]}")
    [ "$got" = "$want" ] && return 0
    sleep 0.2
  done
  paste <(printf '%s\n' "${points[@]}") <(echo "$want") <(echo "$got") >&2
  fail "pixels of $file (point, wanted, got)"
}

# Asks the player to close as the session would, and expects a clean exit.
stop_player() {
  kill -TERM "$PLAYER_PID"
  local code=0
  timeout 20 tail --pid="$PLAYER_PID" -f /dev/null || fail "player did not end"
  wait "$PLAYER_PID" || code=$?
  [ "$code" -eq 0 ] || fail "player exited with $code"
}
