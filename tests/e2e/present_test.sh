#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel looks the same whichever way its frames reach the X server:
# straight from the form's picture to the window, or through Qt's paint
# event. The player plays the demo disc and is stopped with a click; once the
# title strip stands still between two passes of its text the player is
# frozen and its window taken. The pictures of both ways must agree pixel for
# pixel, at scale 1 and at scale 2, and after the window was unmapped and
# mapped again (an exposure, which Qt's paint event serves).
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
export QUORVANE_CDROM=demo QUORVANE_TRACE=present

# still FILE: waits (bounded) for two screenshots half a second apart that
# agree, then stops the player, takes FILE and lets it go on; FILE must
# agree with them too.
still() {
  for _ in $(seq 60); do
    shot "$E2E_TMP/a.png"
    sleep 0.5
    shot "$E2E_TMP/b.png"
    if "$PROBE" --diff "$E2E_TMP/a.png" "$E2E_TMP/b.png" >/dev/null; then
      kill -STOP "$PLAYER_PID"
      shot "$1"
      kill -CONT "$PLAYER_PID"
      "$PROBE" --diff "$E2E_TMP/b.png" "$1" >/dev/null && return 0
    fi
  done
  fail "the panel never stood still"
}

# panel PATH SCALE FILE [exposed]: the stopped panel as drawn by PATH (direct
# or qt) at SCALE; with "exposed", after an unmap and a map of the window.
panel() {
  local path=$1 scale=$2 file=$3 s=$2 lit=#ffffff
  if [ "$path" = qt ]; then export QUORVANE_PRESENT=qt; else unset QUORVANE_PRESENT; fi
  export QT_SCALE_FACTOR=$scale
  start_player
  grep -q "^present: $path" "$E2E_TMP/player.log" || wait_trace "$path"
  geometry=$(xdotool getwindowgeometry "$PLAYER_WID" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "$((350 * s))x$((69 * s))" ] || fail "window is $geometry at scale $s"
  # Playing: the pause bars; then the stop button, and the pointer off the
  # panel so that no button shows its hover face.
  wait_pixels "$E2E_TMP/playing.png" "$((261 * s)),$((56 * s))=$lit $((263 * s)),$((56 * s))=#000000"
  xdotool mousemove --window "$PLAYER_WID" $((337 * s)) $((57 * s)) click 1
  xdotool mousemove 1000 700
  wait_pixels "$E2E_TMP/stopped.png" \
    "$((336 * s)),$((57 * s))=#000000 $((263 * s)),$((56 * s))=$lit $((152 * s)),$((52 * s))=$lit"
  if [ "${4:-}" = exposed ]; then
    xdotool windowunmap --sync "$PLAYER_WID"
    xdotool windowmap --sync "$PLAYER_WID"
  fi
  still "$file"
  stop_player
  unset QT_SCALE_FACTOR QUORVANE_PRESENT
}

# wait_trace PATH: the player's log names PATH as the way its frames go.
wait_trace() {
  for _ in $(seq 50); do
    grep -q "^present: $1" "$E2E_TMP/player.log" && return 0
    sleep 0.1
  done
  fail "the frames do not go the $1 way: $(grep '^present:' "$E2E_TMP/player.log" || echo 'no trace')"
}

same() {
  local verdict
  verdict=$("$PROBE" --diff "$1" "$2") || fail "$1 and $2: $verdict"
}

for scale in 1 2; do
  panel qt "$scale" "$ARTEFACTS/present-qt-$scale.png"
  panel direct "$scale" "$ARTEFACTS/present-direct-$scale.png"
  same "$ARTEFACTS/present-qt-$scale.png" "$ARTEFACTS/present-direct-$scale.png"
done
panel direct 1 "$ARTEFACTS/present-exposed.png" exposed
same "$ARTEFACTS/present-qt-1.png" "$ARTEFACTS/present-exposed.png"
echo "present ok"
