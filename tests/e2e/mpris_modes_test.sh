#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's Shuffle and LoopStatus on a private session bus: read, written
# by playerctl and by hand, refused when they make no sense, and signalled
# when the panel's repeat button or the Shift+S key changes them.
PLAYER=$1 ARTEFACTS=$2
BUS_TOOLS="playerctl dbus-send dbus-monitor"
source "$(dirname "$0")/bus.sh"
mkdir -p "$ARTEFACTS"

dest=org.mpris.MediaPlayer2.quorvane_cdplayer
# set_property NAME VARIANT: Properties.Set; prints the error's name, or "ok".
set_property() {
  local out
  if out=$(dbus-send --session --print-reply --dest=$dest /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player "string:$1" "$2" 2>&1); then
    echo ok
  else
    sed -n 's/^Error \([A-Za-z.]*\).*/\1/p' <<<"$out"
  fi
}
# signalled NAME VALUE: a PropertiesChanged seen since the monitor started
# carries NAME with VALUE (as dbus-monitor prints it).
signalled() {
  for _ in $(seq 50); do
    awk -v n="\"$1\"" -v v="$2" '
      /member=PropertiesChanged/ { inside = 1; next }
      /^(signal|method)/ { inside = 0 }
      inside && index($0, "string " n) { want = 1; next }
      want { if (index($0, v)) found = 1; want = 0 }
      END { exit !found }' "$E2E_TMP/signals" && return 0
    sleep 0.1
  done
  fail "no PropertiesChanged with $1 = $2"
}

start_x
export QUORVANE_CDROM=demo
dbus-monitor --session "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'" \
  >"$E2E_TMP/signals" 2>/dev/null &
E2E_PIDS+=($!)
start_player
expect "player" "quorvane_cdplayer" playerctl --list-all

# Off by default, as the panel starts.
expect "shuffle at start" Off pc shuffle
expect "loop at start" None pc loop

# What users of other players type first.
pc shuffle On >/dev/null
expect "shuffle after 'shuffle On'" On pc shuffle
signalled Shuffle "boolean true"
pc loop Playlist >/dev/null
expect "loop after 'loop Playlist'" Playlist pc loop
signalled LoopStatus 'string "Playlist"'

# "Track" is refused with an error and changes nothing; so is every value
# that is not one of the names, or not of the property's type.
#      property    variant                 error
table=(
  "LoopStatus  variant:string:Track     org.freedesktop.DBus.Error.NotSupported"
  "LoopStatus  variant:string:playlist  org.freedesktop.DBus.Error.InvalidArgs"
  "LoopStatus  variant:string:All       org.freedesktop.DBus.Error.InvalidArgs"
  "LoopStatus  variant:string:          org.freedesktop.DBus.Error.InvalidArgs"
  "LoopStatus  variant:int32:1          org.freedesktop.DBus.Error.InvalidArgs"
  "LoopStatus  variant:boolean:false    org.freedesktop.DBus.Error.InvalidArgs"
  "Shuffle     variant:string:false     org.freedesktop.DBus.Error.InvalidArgs"
  "Shuffle     variant:int32:0          org.freedesktop.DBus.Error.InvalidArgs"
  "Shuffle     variant:double:0         org.freedesktop.DBus.Error.InvalidArgs"
  "Shufle      variant:boolean:false    org.freedesktop.DBus.Error.UnknownProperty"
)
for row in "${table[@]}"; do
  read -r name variant want <<<"$row"
  got=$(set_property "$name" "$variant")
  [ "$got" = "$want" ] || fail "Set $name $variant: wanted $want, got '$got'"
done
long=$(head -c 100000 /dev/zero | tr '\0' x)
got=$(set_property LoopStatus "variant:string:$long")
[ "$got" = org.freedesktop.DBus.Error.InvalidArgs ] || fail "Set LoopStatus to 100000 letters: '$got'"
pc loop Track >/dev/null || true
sleep 0.5
expect "loop after the refusals" Playlist pc loop
expect "shuffle after the refusals" On pc shuffle

# Written by hand, each way.
[ "$(set_property Shuffle variant:boolean:false)" = ok ] || fail "Set Shuffle false"
expect "shuffle after Set false" Off pc shuffle
[ "$(set_property LoopStatus variant:string:None)" = ok ] || fail "Set LoopStatus None"
expect "loop after Set None" None pc loop
signalled LoopStatus 'string "None"'

# The panel's own repeat button (the R key) and Shift+S are signalled too.
: >"$E2E_TMP/signals"
xdotool windowfocus --sync "$PLAYER_WID" key --window "$PLAYER_WID" r
expect "loop after R on the panel" Playlist pc loop
signalled LoopStatus 'string "Playlist"'
xdotool key --window "$PLAYER_WID" shift+s
expect "shuffle after Shift+S on the panel" On pc shuffle
signalled Shuffle "boolean true"
expect "status after Shift+S" Playing pc status

# Kept for the next start.
mpris_quit() {
  dbus-send --session --print-reply --dest=$dest /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null
}
mpris_quit
timeout 20 tail --pid="$PLAYER_PID" -f /dev/null || fail "player did not quit"
start_player
expect "shuffle after a restart" On pc shuffle
expect "loop after a restart" Playlist pc loop
echo "mpris modes ok"
