#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player's word to the desktop on a new track, on a private session
# bus with a stand-in notification server: one per track change while another
# window covers the panel, each replacing the one before; none while the
# panel can be seen; none, and no harm, without a server.
PLAYER=$1 SERVER=$2
BUS_TOOLS="playerctl xmessage"
source "$(dirname "$0")/bus.sh"

notices() { wc -l <"$E2E_TMP/notices"; }
# none_after WHAT: a second after WHAT, still no new notice than $seen.
none_after() {
  sleep 1
  [ "$(notices)" -eq "$seen" ] || fail "a notice $1: $(tail -1 "$E2E_TMP/notices")"
}

start_server() {
  "$SERVER" >"$E2E_TMP/notices" 2>"$E2E_TMP/server.log" &
  SERVER_PID=$!
  E2E_PIDS+=("$SERVER_PID")
  wait_line "$E2E_TMP/server.log" '^ready$' "the stand-in server did not start"
}

start_x
start_server
export QUORVANE_CDROM=demo QUORVANE_TRACE=cover
start_player
expect "player" "quorvane_cdplayer" playerctl --list-all
expect "status" Playing pc status

# Names for the demo disc, as the catalogue tool imports them.
quoted=$(pc metadata mpris:trackid)
[[ ${quoted//\'/} =~ disc_([0-9A-F]{8})/track_1$ ]] || fail "track id $quoted"
serial=${BASH_REMATCH[1]}
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Quorvane\\CD Player\\%s]\r\n"Artist"="The Demo Band"\r\n"Title"="Phrases"\r\n"Track 2"="Second"\r\n"Track 3"="Third"\r\n' \
  "$serial" >"$E2E_TMP/names.reg"
"$(dirname "$PLAYER")/tools/catalogue/quorvane-catalogue" import "$E2E_TMP/names.reg" >/dev/null ||
  fail "the catalogue tool could not import"

# In sight: the panel shows the track itself.
seen=0
pc next >/dev/null
expect "track after next" 2 pc metadata xesam:trackNumber
none_after "for a track shown on the panel"

# Covered wholly by another window: one word per track, each replacing the last.
read -r px py < <(xdotool getwindowgeometry "$PLAYER_WID" |
  sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
xmessage -geometry 400x100+$((px - 20))+$((py - 10)) cover >/dev/null 2>&1 &
E2E_PIDS+=($!)
cover=$(timeout 30 xdotool search --sync --onlyvisible --name '^xmessage$' | head -1) ||
  fail "no covering window"
wait_line "$E2E_TMP/player.log" '^cover: whole$' "the player was not told it is covered"
none_after "for being covered"
pc next >/dev/null
expect "first notice" "0|org.quorvane.cdplayer|Track 3: Third|The Demo Band - Phrases" tail -1 "$E2E_TMP/notices"
pc previous >/dev/null
expect "second notice" "1|org.quorvane.cdplayer|Track 2: Second|The Demo Band - Phrases" tail -1 "$E2E_TMP/notices"
pc play-pause >/dev/null
expect "paused" Paused pc status
pc play-pause >/dev/null
expect "playing again" Playing pc status
seen=2
none_after "for the same track paused and played"

# In sight again: nothing.
xdotool windowunmap --sync "$cover"
pc next >/dev/null
expect "track after next, uncovered" 3 pc metadata xesam:trackNumber
none_after "while the panel can be seen"

# The server goes: the player says nothing, to nobody, and plays on.
xdotool windowmap --sync "$cover"
wait_line "$E2E_TMP/player.log" '^cover: whole$' "the player was not told it is covered again"
kill "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
pc next >/dev/null
expect "track after next, no server" 4 pc metadata xesam:trackNumber
expect "status without a server" Playing pc status
kill -0 "$PLAYER_PID" || fail "the player ended without a notification server"
# A server that comes back gets the next word, replacing nothing.
start_server
pc next >/dev/null
expect "notice from a new server" "0|org.quorvane.cdplayer|Track 5|The Demo Band - Phrases" tail -1 "$E2E_TMP/notices"
stop_player
said=$(grep -Ei "Notifications|ServiceUnknown|notice" "$E2E_TMP/player.log" || true)
[ -z "$said" ] || fail "the player spoke of the missing server: $said"
echo "notify ok"
