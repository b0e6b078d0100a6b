#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "Resume Discs" in the built player: killed outright after more than 30 s of
# play, it comes back within 30 s of where it was; without the option a
# restart starts the disc from its beginning. Read through playerctl on a
# private session bus.
PLAYER=$1
BUS_TOOLS="playerctl"
source "$(dirname "$0")/bus.sh"

# position_between LOW HIGH: playerctl's position in seconds lies in [LOW, HIGH].
position_between() {
  local p
  p=$(pc position)
  awk -v p="$p" -v lo="$1" -v hi="$2" 'BEGIN { exit !(p >= lo && p <= hi) }' ||
    fail "position $p not within $1 to $2"
}

start_x
export QUORVANE_CDROM=demo
settings_value "Resume Discs" 1
start_player
expect "status" Playing pc status
sleep 33  # the place is kept after 30 s of play
expect "track before the kill" 1 pc metadata xesam:trackNumber
kill -9 "$PLAYER_PID"
wait "$PLAYER_PID" 2>/dev/null || true
start_player
expect "status after the kill" Playing pc status
expect "track after the kill" 1 pc metadata xesam:trackNumber
# Kept at 30 s; the restart took a moment more.
position_between 29.5 33
pc stop >/dev/null
expect "stopped" Stopped pc status

# Off: the disc starts from its beginning, whatever is kept.
stop_player
settings_value "Resume Discs" 0
start_player
expect "status with the option off" Playing pc status
position_between 0 2.5
echo "resume ok"
