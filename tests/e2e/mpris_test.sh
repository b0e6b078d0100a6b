#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player's media controls on a private session bus, driven by the
# real client playerctl: what it reports follows the panel, what it asks goes
# through the panel, and a command the panel could not give changes nothing.
# Without a session bus the player runs on and says so once.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
for tool in playerctl dbus-run-session dbus-send; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages playerctl and dbus)"
    exit 77
  fi
done
# A bus of our own, gone with the test.
if [ -z "${QV_PRIVATE_BUS:-}" ]; then
  QV_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

pc() { playerctl --player=quorvane_cdplayer "$@" 2>&1; }


# position_between LOW HIGH: playerctl's position in seconds lies in [LOW, HIGH].
position_between() {
  local p
  p=$(pc position)
  awk -v p="$p" -v lo="$1" -v hi="$2" 'BEGIN { exit !(p >= lo && p <= hi) }' ||
    fail "position $p not within $1 to $2"
}

mpris() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.quorvane_cdplayer \
    /org/mpris/MediaPlayer2 "$@" >/dev/null
}

lit=#ffffff
start_x
export QUORVANE_CDROM=demo
start_player

# metadata_keys: the keys of the Metadata property, sorted, on one line.
metadata_keys() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.quorvane_cdplayer \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:Metadata |
    grep -oE 'string "(mpris|xesam):[A-Za-z]+"' | cut -d'"' -f2 | sort | paste -sd' '
}
root_property() {
  dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.quorvane_cdplayer \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2 "string:$1" | sed 's/^ *variant *//'
}

# --- the demo disc playing -------------------------------------------------
expect "player" "quorvane_cdplayer" playerctl --list-all
expect "status at start" Playing pc status
# The desktop's media controls find the player's icon and name by its entry.
expect "DesktopEntry" "org.quorvane.cdplayer" root_property DesktopEntry
expect "Identity" "Quorvane CD Player" root_property Identity

# A disc with the names of a first sight, then the same disc once it has
# names (written by another program, the catalogue tool): no stand-in goes
# out as a name; the number, the length and the id stay.
quoted_trackid=$(pc metadata mpris:trackid)  # playerctl quotes an object path
trackid=${quoted_trackid//\'/}
[[ $trackid =~ ^/org/quorvane/cdplayer/disc_([0-9A-F]{8})/track_1$ ]] ||
  fail "track id '$trackid'"
serial=${BASH_REMATCH[1]}
catalogue=$(dirname "$PLAYER")/tools/catalogue/quorvane-catalogue
names_reg=$E2E_TMP/names.reg
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Quorvane\\CD Player\\%s]\r\n"Artist"="The Demo Band"\r\n"Title"="Phrases"\r\n"Track 1"="Opening"\r\n' \
  "$serial" >"$names_reg"
#      disc         key                  wanted
table=(
  "placeholders  keys                 mpris:length mpris:trackid xesam:title xesam:trackNumber"
  "placeholders  xesam:title          Track 1"
  "placeholders  xesam:trackNumber    1"
  "placeholders  mpris:length         34160000"
  "named         keys                 mpris:length mpris:trackid xesam:album xesam:artist xesam:title xesam:trackNumber"
  "named         xesam:title          Opening"
  "named         xesam:album          Phrases"
  "named         xesam:artist         The Demo Band"
  "named         xesam:trackNumber    1"
  "named         mpris:length         34160000"
  "named         mpris:trackid        $quoted_trackid"
)
for disc in placeholders named; do
  if [ "$disc" = named ]; then
    "$catalogue" import "$names_reg" >/dev/null || fail "the catalogue tool could not import"
  fi
  for row in "${table[@]}"; do
    read -r d key want <<<"$row"
    [ "$d" = "$disc" ] || continue
    if [ "$key" = keys ]; then
      expect "metadata keys, $disc" "$want" metadata_keys
    else
      expect "$key, $disc" "$want" pc metadata "$key"
    fi
  done
done

# play-pause: the panel's play button shows its triangle, then its bars again.
pc play-pause
expect "status after play-pause" Paused pc status
wait_pixels "$E2E_TMP/paused.png" "263,56=$lit"
pc play-pause
expect "status after the second play-pause" Playing pc status
wait_pixels "$E2E_TMP/playing.png" "261,56=$lit 263,56=#000000"

# next and previous go through the panel's buttons.
pc next
expect "track after next" 2 pc metadata xesam:trackNumber
expect "length of track 2" 47533333 pc metadata mpris:length
pc previous
expect "track after previous" 1 pc metadata xesam:trackNumber

# The position goes through the seek buttons: in whole seconds, within the track.
pc position 10
sleep 0.3
position_between 9.9 12
pc position 5-
sleep 0.3
position_between 4.9 7.5
# Paused, a long seek forward stops at the end of the track and plays nothing.
pc pause
expect "status after pause" Paused pc status
pc position 500+
sleep 0.3
position_between 33 34.2
expect "status after seeking while paused" Paused pc status

# Stop: the panel's stop button turns to eject, and the disc is at its start.
pc stop
expect "status after stop" Stopped pc status
expect "track after stop" 1 pc metadata xesam:trackNumber
wait_pixels "$E2E_TMP/stopped.png" "336,57=#000000 263,56=$lit"
cp "$E2E_TMP/stopped.png" "$ARTEFACTS/mpris-stopped.png"
# A stop of a stopped disc does not eject it.
pc stop
sleep 0.5
expect "status after a second stop" Stopped pc status
expect "track after a second stop" 1 pc metadata xesam:trackNumber

# --- the panel's clicks show up on the bus ---------------------------------
xdotool mousemove --window "$PLAYER_WID" 265 57 click 1   # play
expect "status after a click on play" Playing pc status
xdotool mousemove --window "$PLAYER_WID" 313 57 click 1   # next track
expect "track after a click on next" 2 pc metadata xesam:trackNumber
xdotool mousemove --window "$PLAYER_WID" 265 57 click 1   # pause
expect "status after a click on pause" Paused pc status
xdotool mousemove --window "$PLAYER_WID" 337 57 click 1   # stop
expect "status after a click on stop" Stopped pc status

# Quit is the power button: the player ends cleanly.
mpris org.mpris.MediaPlayer2.Quit
code=0
timeout 20 tail --pid="$PLAYER_PID" -f /dev/null || fail "player did not quit"
wait "$PLAYER_PID" || code=$?
[ "$code" -eq 0 ] || fail "player exited with $code after Quit"

# --- no disc: commands change nothing ----------------------------------------
export QUORVANE_CDROM="$E2E_TMP/no-such-disc.cue"
start_player
expect "status without a disc" Stopped pc status
# playerctl shows no metadata for "no track"; the bus has only its id.
metadata_entries() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.quorvane_cdplayer \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:Metadata |
    grep -oE 'string "(mpris|xesam):[A-Za-z]+"|object path "[^"]*"' | paste -sd' '
}
no_track='string "mpris:trackid" object path "/org/mpris/MediaPlayer2/TrackList/NoTrack"'
expect "metadata without a disc" "$no_track" metadata_entries
# The panel reads 00 00:00 with the play button disabled; so it stays.
wait_pixels "$E2E_TMP/nodisc.png" "152,52=$lit 152,56=#000000"
for command in play play-pause next previous stop; do pc "$command" >/dev/null || true; done
pc position 10 >/dev/null || true
sleep 1
expect "status after commands without a disc" Stopped pc status
expect "metadata after commands without a disc" "$no_track" metadata_entries
shot "$E2E_TMP/nodisc-after.png"
cmp -s <("$PROBE" "$E2E_TMP/nodisc.png" 101,52 152,52 152,56 263,56 336,57) \
  <("$PROBE" "$E2E_TMP/nodisc-after.png" 101,52 152,52 152,56 263,56 336,57) ||
  fail "the panel changed after commands without a disc"
stop_player

# --- no session bus: the player runs on and says so once ----------------------
export QUORVANE_CDROM=demo
DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus" start_player
wait_pixels "$E2E_TMP/nobus.png" "261,56=$lit 263,56=#000000"
stop_player
said=$(grep -c "no session bus" "$E2E_TMP/player.log" || true)
[ "$said" -eq 1 ] || fail "'no session bus' said $said times"
echo "mpris ok"
