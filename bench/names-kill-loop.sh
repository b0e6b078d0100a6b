#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A disc's names under SIGKILL: the player looks up a new 99-track disc on a
# local stand-in for MusicBrainz (tests/e2e/lookup_server.py), which answers with names for all 99
# tracks and then kills the player 0 to KILL_MS ms later (25 unless given),
# while the answer is being stored. LOOPS times (200 unless given), each a
# new disc in a fresh settings file. After each kill the disc's entry must
# hold all 101 names of the answer (artist, title, 99 tracks) or none of
# them; and where it holds none, the next start must ask again.
#
#   bench/names-kill-loop.sh [LOOPS] [KILL_MS]   # NAMES_BUILD=build names the build
set -euo pipefail

LOOPS=${1:-200}
KILL_MS=${2:-25}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NAMES_BUILD:-$ROOT/build}
PLAYER=$BUILD/src/quorvane-cdplayer
CATALOGUE=$BUILD/src/tools/catalogue/quorvane-catalogue
source "$ROOT/bench/lib.sh"
need_built "$PLAYER" "$CATALOGUE"
need_commands Xvfb sqlite3 python3

# The stand-in (the whole-program tests' own): every disc ID lookup gets one
# release of 99 named tracks carrying the asked ID; with a pid in the kill
# file, that process is killed a random 0 to KILL_MS ms after the answer.
: >"$WORK/kill"
python3 "$ROOT/tests/e2e/lookup_server.py" "$WORK/port" "$WORK/requests" 99 "$WORK/kill" "$KILL_MS" &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.1; done
BASE="http://127.0.0.1:$(cat "$WORK/port")"

start_xvfb
export XDG_RUNTIME_DIR=$WORK/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME

# 99 tracks of 2 s over sparse silence; disc N's last track starts N frames
# later, so that every disc has an identifier of its own.
truncate -s $((99 * 2 * 75 * 2352 + 1000 * 2352)) "$WORK/silence.bin"
disc() {
  local n=$1 t frames
  {
    echo 'FILE "silence.bin" BINARY'
    for t in $(seq 99); do
      frames=$(((t - 1) * 150 + (t == 99 ? n : 0)))
      printf '  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n' "$t" \
        $((frames / 4500)) $((frames / 75 % 60)) $((frames % 75))
    done
  } >"$WORK/disc$1.cue"
  echo "$WORK/disc$1.cue"
}

# A fresh settings file and lookup memory for loop N, pointed at the stand-in.
settings() {
  export XDG_CONFIG_HOME=$WORK/config$1 XDG_CACHE_HOME=$WORK/cache$1
  mkdir -p -m 700 "$XDG_CONFIG_HOME"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"Look Up Names"="1"\r\n"MusicBrainz Server"="%s"\r\n"CDDB Server"="%s/cddb"\r\n"Default Drive"="D"\r\n' \
    "$BASE" "$BASE" | "$CATALOGUE" import - >/dev/null
  DB=$XDG_CONFIG_HOME/quorvane-cdplayer/registry.sqlite3
}

# How many of the answer's 101 names the disc's entry holds.
answered() {
  sqlite3 "$DB" "
    WITH player AS (SELECT k.id FROM reg_keys k JOIN reg_keys q ON k.parent = q.id
                    WHERE q.name = 'Quorvane' AND k.name = 'CD Player'),
         disc AS (SELECT id FROM reg_keys WHERE parent = (SELECT id FROM player)
                  AND name <> 'TEMPDISC')
    SELECT count(*) FROM reg_values WHERE key IN (SELECT id FROM disc) AND (
      (name LIKE 'Track %' AND CAST(data AS TEXT) LIKE 'Online Track %') OR
      (name = 'Artist' AND CAST(data AS TEXT) = 'Local & Server') OR
      (name = 'Title' AND CAST(data AS TEXT) = 'Online Album'));"
}

# Waits up to 10 s for a request line past the first N of the log.
asked_after() {
  local n=$1
  for _ in $(seq 100); do
    [ "$(wc -l <"$WORK/requests")" -gt "$n" ] && return 0
    sleep 0.1
  done
  return 1
}

: >"$WORK/requests"
COMPLETE=0 NONE=0 PARTIAL=0 ASKED_AGAIN=0 NOT_ASKED=0 UNKILLED=0
started=$(date +%s)
for n in $(seq "$LOOPS"); do
  settings "$n"
  cue=$(disc "$n")
  before=$(wc -l <"$WORK/requests")
  QUORVANE_CDROM=$cue "$PLAYER" >>"$WORK/player.log" 2>&1 &
  pid=$!
  echo "$pid" >"$WORK/kill"
  if ! asked_after "$before"; then
    echo "loop $n: the player asked nothing" >&2
  fi
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    UNKILLED=$((UNKILLED + 1))
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  : >"$WORK/kill"
  got=$(answered)
  if [ "$got" = 101 ]; then
    COMPLETE=$((COMPLETE + 1))
  elif [ "$got" = 0 ]; then
    NONE=$((NONE + 1))
    # Left with none: the next start asks again.
    before=$(wc -l <"$WORK/requests")
    QUORVANE_CDROM=$cue "$PLAYER" >>"$WORK/player.log" 2>&1 &
    pid=$!
    if asked_after "$before"; then ASKED_AGAIN=$((ASKED_AGAIN + 1)); else NOT_ASKED=$((NOT_ASKED + 1)); fi
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  else
    PARTIAL=$((PARTIAL + 1))
    echo "loop $n: $got of 101 names" >&2
  fi
  rm -rf "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  [ $((n % 50)) = 0 ] && echo "$n loops: complete $COMPLETE, none $NONE, partial $PARTIAL" >&2
done

echo "kills: $((LOOPS - UNKILLED)) of $LOOPS loops (0-$KILL_MS ms after the answer went out)"
echo "discs complete: $COMPLETE"
echo "discs with none: $NONE (asked again at the next start: $ASKED_AGAIN, not asked: $NOT_ASKED)"
echo "discs partial: $PARTIAL"
echo "seconds: $(($(date +%s) - started))"
[ "$PARTIAL" = 0 ] && [ "$NOT_ASKED" = 0 ]
