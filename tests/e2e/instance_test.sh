#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One player per user: a second start ends at once with code 0 and leaves
# the first running; after the first is killed, the next start runs.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"

start_x
export QUORVANE_CDROM=demo
# Arguments change nothing, Qt's own options included: a platform that does
# not exist and another display would end the start or send the window away.
start_player -platform bogus -display :4711 -style bogus
first=$PLAYER_PID

code=0
timeout 20 "$PLAYER" -platform bogus >"$E2E_TMP/second.log" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "the second start exited with $code"
kill -0 "$first" 2>/dev/null || fail "the first player is gone"
windows=$(xdotool search --onlyvisible --name '^Quorvane CD Player$' | wc -l)
[ "$windows" -eq 1 ] || fail "$windows player windows"

# A killed player leaves its lock file behind; it must not block the next.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
start_player
stop_player
echo "instance ok"
