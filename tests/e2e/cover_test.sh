#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# While another window covers all of the playing panel, the panel paints
# nothing; once part of it is in sight again it paints at once, and when the
# cover goes the whole panel shows the current state, not what the cover
# left on the screen.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
export QUORVANE_CDROM=demo QUORVANE_TRACE=frames,cover
start_player
lit=#ffffff
# Playing: the play button shows its pause bars.
wait_pixels "$E2E_TMP/playing.png" "261,56=$lit 263,56=#000000"
read -r px py < <(xdotool getwindowgeometry "$PLAYER_WID" |
  sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
[ -n "${py:-}" ] || fail "no place for the panel"

frames() { grep -c '^frame$' "$E2E_TMP/player.log" || true; }

# told WHAT N: waits until the player said "cover: WHAT" N times.
told() {
  for _ in $(seq 100); do
    [ "$(grep -c "^cover: $1\$" "$E2E_TMP/player.log" || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "the player was not told its window is covered: $1"
}

# A red window over all of the panel and more.
xmessage -geometry 400x100+$((px - 20))+$((py - 10)) -bg '#ff0000' -fg '#ff0000' cover \
  >/dev/null 2>&1 &
E2E_PIDS+=($!)
cover=$(timeout 30 xdotool search --sync --onlyvisible --name '^xmessage$' | head -1) ||
  fail "no covering window"
told whole 1
# A second is more than twenty meter buffers: not one frame.
n=$(frames)
sleep 1
[ "$(frames)" -eq "$n" ] || fail "the covered panel painted $(($(frames) - n)) frames"

# Moved left, it leaves the right part of the panel in sight: painted at
# once, the meter goes on.
xdotool windowmove --sync "$cover" $((px - 300)) $((py - 10))
told "not whole" 1
for _ in $(seq 50); do
  [ "$(frames)" -gt "$n" ] && break
  sleep 0.1
done
[ "$(frames)" -gt "$n" ] || fail "the partly covered panel paints nothing"
n=$(frames)
sleep 1
[ "$(frames)" -gt $((n + 10)) ] || fail "the partly covered panel paints $(($(frames) - n)) frames a second"

# Gone: every part it covered shows the panel again.
xdotool windowunmap --sync "$cover"
wait_pixels "$ARTEFACTS/cover-gone.png" \
  "5,5=#efefef 20,20=#000000 2,60=#efefef 60,60=#000000 261,56=$lit 263,56=#000000"
stop_player
echo "cover ok"
