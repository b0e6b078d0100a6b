#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player on the demo disc: it plays by itself and the time moves;
# a click on the stop button stops it, a click on play plays again.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
export QUORVANE_CDROM=demo
start_player

# The read-out shows track 01 (the "1" is the right-hand bar of the low track
# digit) and the play button shows its pause bars.
lit=#ffffff
wait_pixels "$E2E_TMP/playing.png" "101,52=$lit 112,53=$lit 112,57=$lit 261,56=$lit 263,56=#000000"

# The low seconds digit changes as the disc plays.
seconds() { "$PROBE" "$1" $(for y in 52 54 56 58 60; do for x in 151 153 155; do printf '%s,%s ' $x $y; done; done); }
first=$(seconds "$E2E_TMP/playing.png")
moved=""
for _ in $(seq 40); do
  shot "$E2E_TMP/later.png"
  [ "$(seconds "$E2E_TMP/later.png")" != "$first" ] && moved=yes && break
  sleep 0.25
done
[ -n "$moved" ] || fail "the time digits did not move"
# A disc that no drive reads plays without libcdio, which comes with a drive.
! grep -q '/libcdio\.so' "/proc/$PLAYER_PID/maps" || fail "libcdio is mapped, with no drive"
cp "$E2E_TMP/later.png" "$ARTEFACTS/playing.png"

# Stop: the stop button turns to eject (nothing lit on its row 9), play shows
# its triangle, the time reads 00:00.
xdotool mousemove --window "$PLAYER_WID" 337 57 click 1
wait_pixels "$E2E_TMP/stopped.png" "336,57=#000000 263,56=$lit 152,52=$lit 152,56=#000000"
cp "$E2E_TMP/stopped.png" "$ARTEFACTS/stopped.png"

# Play again: the pause bars are back, the stop button shows its square.
xdotool mousemove --window "$PLAYER_WID" 265 57 click 1
wait_pixels "$E2E_TMP/again.png" "263,56=#000000 336,57=$lit"
stop_player
echo "player ok"
