#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program shows its 350 x 69 panel under a real X server, drawn by
# our own code, opens the tray's menu on a right click on its body, and ends
# cleanly when the session asks it to.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
start_player
geometry=$(xdotool getwindowgeometry "$PLAYER_WID" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "350x69" ] || fail "window is $geometry, not 350x69"

# Under X11 nothing of Wayland is mapped: its client library (and libffi
# with it) comes only with the Wayland module, in a Wayland session.
wayland=$(awk '$6 ~ /\/(libwayland-client|libffi|wayland)\.so/ {print $6}' "/proc/$PLAYER_PID/maps" |
  sort -u)
[ -z "$wayland" ] || fail "mapped under X11: $wayland"

# The read-out panel: shadow at its top-left, black inside, light at its
# bottom-right, on the button face of the panel.
wait_pixels "$ARTEFACTS/panel.png" \
  "96,48=#9f9f9f 97,49=#000000 159,63=#000000 160,64=#ffffff 96,64=#ffffff 10,10=#efefef"

# A right click on the body opens the tray's menu at the pointer (this X
# server has no notification area: the only way to the menu); its "&About"
# opens the box.
app_id=$(xprop -id "$PLAYER_WID" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')
windows_before=$(xdotool search --onlyvisible --class "$app_id" | sort)
xdotool mousemove --window "$PLAYER_WID" 5 60 click 3
menu=
for _ in $(seq 100); do
  menu=$(comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --class "$app_id" | sort) |
    head -1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "no menu opened on the body's right click"
eval "$(xdotool getwindowgeometry --shell "$menu")"
eval "$(xdotool getmouselocation --shell | sed 's/^/M/')"
((MX >= X - 1 && MX <= X + WIDTH && MY >= Y - 1 && MY <= Y + HEIGHT)) ||
  fail "the menu opened at $X,$Y ${WIDTH}x$HEIGHT, away from the pointer at $MX,$MY"
xdotool key a
timeout 20 xdotool search --sync --onlyvisible --name '^Quorvane CD-Player$' >/dev/null ||
  fail "the menu's About did not open the box"
xdotool key Return
stop_player
echo "panel ok"
