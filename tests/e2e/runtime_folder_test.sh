#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A runtime folder open to other users: one line says so (Qt's own warning
# is not added), the lock and socket go to a private folder in the user's
# cache, never to /tmp, where another user may have made the folder first,
# and a second start still finds the first.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"

start_x
export QUORVANE_CDROM=demo
settings_value "Look Up Names" 0
export XDG_RUNTIME_DIR="$E2E_TMP/open-run"
mkdir -p -m 755 "$XDG_RUNTIME_DIR"
chmod 755 "$XDG_RUNTIME_DIR"
# What another user could do in /tmp: the old fall-back's folder, taken.
squatted=/tmp/quorvane-cdplayer-$(id -u)
made_squat=0
if [ ! -e "$squatted" ]; then
  mkdir -m 777 "$squatted" && made_squat=1
fi
trap '[ "$made_squat" = 1 ] && rm -rf "$squatted"; e2e_cleanup' EXIT

start_player
first=$PLAYER_PID
log=$E2E_TMP/player.log
wait_line "$log" "open to other users" "no line about the runtime folder"
lines=$(grep -c "$XDG_RUNTIME_DIR" "$log")
[ "$lines" -eq 1 ] || fail "$lines lines about the runtime folder: $(cat "$log")"
grep -q "QStandardPaths" "$log" && fail "Qt's own warning came too: $(cat "$log")"
grep -q "without the single-instance check" "$log" && fail "unguarded: $(cat "$log")"
[ -S "$XDG_CACHE_HOME/quorvane-cdplayer-$(id -u)/quorvane-cdplayer.sock" ] ||
  fail "no socket in the cache folder: $(ls -la "$XDG_CACHE_HOME")"

code=0
timeout 20 "$PLAYER" >"$E2E_TMP/second.log" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "the second start exited with $code: $(cat "$E2E_TMP/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first player is gone"
windows=$(xdotool search --onlyvisible --name '^Quorvane CD Player$' | wc -l)
[ "$windows" -eq 1 ] || fail "$windows player windows"
stop_player
echo "runtime folder ok"
