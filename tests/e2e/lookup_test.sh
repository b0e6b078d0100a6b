#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player looks up a disc image's names on a local stand-in for
# MusicBrainz: the strip shows them once they arrive, the request says who
# asks, the player ends cleanly, and a second start asks nothing. The
# built-in demo disc is never asked about.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
python3 "$(dirname "$0")/lookup_server.py" "$E2E_TMP/port" "$E2E_TMP/requests" &
E2E_PIDS+=($!)
wait_line "$E2E_TMP/port" '^[0-9]' "the stand-in server did not start"
base="http://127.0.0.1:$(cat "$E2E_TMP/port")"
settings_value "Look Up Names" 1
settings_value "MusicBrainz Server" "$base"
settings_value "CDDB Server" "$base/cddb"

# The demo disc: nothing goes out.
export QUORVANE_CDROM=demo QUORVANE_TRACE=title
start_player
wait_line "$E2E_TMP/player.log" '^title: No Name$' "the demo disc did not play"
sleep 1
stop_player
[ ! -s "$E2E_TMP/requests" ] || fail "the demo disc was looked up: $(cat "$E2E_TMP/requests")"

# A disc image of three silent tracks of 10 s.
head -c $((3 * 10 * 44100 * 4)) /dev/zero >"$E2E_TMP/disc.bin"
printf 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n  TRACK 03 AUDIO\n    INDEX 01 00:20:00\n' \
  >"$E2E_TMP/disc.cue"
export QUORVANE_CDROM="$E2E_TMP/disc.cue"
start_player
wait_line "$E2E_TMP/player.log" '^title: Online Track 1$' "the names did not arrive"
[ "$(wc -l <"$E2E_TMP/requests")" -eq 1 ] || fail "requests: $(cat "$E2E_TMP/requests")"
grep -q $'^/ws/2/discid/[A-Za-z0-9._-]\\{28\\}?inc=artist-credits+recordings&fmt=json\tQuorvaneCDPlayer/[0-9.]* ( .* )$' \
  "$E2E_TMP/requests" || fail "the request was $(cat "$E2E_TMP/requests")"
xdotool mousemove --window "$PLAYER_WID" 337 57 click 1  # stop: the strip names the disc
wait_line "$E2E_TMP/player.log" '^title: Local & Server Online Album$' "no disc name when stopped"
shot "$ARTEFACTS/looked-up.png"
stop_player

# Named now: a second start asks nothing.
start_player
sleep 1
stop_player
[ "$(wc -l <"$E2E_TMP/requests")" -eq 1 ] || fail "asked again: $(cat "$E2E_TMP/requests")"
echo "lookup ok"
