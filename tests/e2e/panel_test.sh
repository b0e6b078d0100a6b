#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program shows its 350 x 69 panel under a real X server, drawn by
# our own code, and ends cleanly when the session asks it to.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
start_player
geometry=$(xdotool getwindowgeometry "$PLAYER_WID" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "350x69" ] || fail "window is $geometry, not 350x69"

# The read-out panel: shadow at its top-left, black inside, light at its
# bottom-right, on the button face of the panel.
wait_pixels "$ARTEFACTS/panel.png" \
  "96,48=#9f9f9f 97,49=#000000 159,63=#000000 160,64=#ffffff 96,64=#ffffff 10,10=#efefef"
stop_player
echo "panel ok"
