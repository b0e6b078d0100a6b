#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Naming the demo disc through the dialog: the names are kept, and after a
# restart the stopped player shows the artist and the title in its strip.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
export QUORVANE_CDROM=demo QUORVANE_TRACE=title
start_player
xdotool mousemove --window "$PLAYER_WID" 81 57 click 1  # "Set disc Name"
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Disc No\. [0-9A-F]{8} 12 Tracks$' | head -1) ||
  fail "no naming dialog"
# A dialog of the panel: transient for it, and the window manager may close
# it but neither minimise (8) nor maximise (16) it; 32 is the close.
transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR)
[[ "$transient" == *"# $(printf '0x%x' "$PLAYER_WID")" ]] || fail "not transient for the panel: $transient"
functions=$(xprop -id "$dialog" _MOTIF_WM_HINTS | sed -n 's/.*= *[^,]*, *\([^,]*\),.*/\1/p')
[ -n "$functions" ] || fail "no window manager hints"
(((functions & 24) == 0 && (functions & 32) != 0)) || fail "the dialog's functions are $functions"
# The artist, then the album, typed over what the boxes hold; then Okey.
xdotool mousemove --window "$dialog" 150 18 click 1 key ctrl+a type --delay 5 "Night Ensemble"
xdotool mousemove --window "$dialog" 150 42 click 1 key ctrl+a type --delay 5 "Blue Hour"
import -window "$dialog" "$ARTEFACTS/naming-dialog.png"
xdotool mousemove --window "$dialog" 116 268 click 1
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Disc No\.' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Disc No\.' >/dev/null 2>&1 && fail "the dialog stayed open"
stop_player

start_player
xdotool mousemove --window "$PLAYER_WID" 337 57 click 1  # stop: the strip names the disc
wait_line "$E2E_TMP/player.log" '^title: Night Ensemble Blue Hour$' "the names did not come back"
shot "$ARTEFACTS/named.png"
stop_player
echo "naming ok"
