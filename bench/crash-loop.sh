#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The settings store under SIGKILL: the player and the catalogue tool are
# killed at random moments of their writes, LOOPS times (1000 unless given),
# and after every kill the store must pass SQLite's integrity check, no
# damaged file may have been set aside, and every name acknowledged before
# the kill must still be there.
#
#   bench/crash-loop.sh [LOOPS]      # CRASH_BUILD=build (the default) names the build
#
# The writes killed, one kind a loop, in turn at random:
#   start   the start-up's new disc key: a disc never seen, killed 0-400 ms
#           after the start, while the defaults of its names are written;
#   close   the close's "Repeat": SIGTERM, then SIGKILL 0-30 ms later;
#   name    the naming dialog's "&Okey": artist and title typed, Okey
#           clicked, SIGKILL 0-60 ms later; acknowledged once the dialog is
#           gone (the dialog closes only after its writes returned);
#   import  the catalogue tool importing ten named discs, SIGKILL 0-15 ms
#           after its start; acknowledged when it exited 0 first.
# Every disc is new (a cue sheet of its own over one silent file), so no
# acknowledged name is ever written over by a later loop.
set -euo pipefail

LOOPS=${1:-1000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${CRASH_BUILD:-$ROOT/build}
PLAYER=$BUILD/src/quorvane-cdplayer
CATALOGUE=$BUILD/src/tools/catalogue/quorvane-catalogue
source "$ROOT/bench/lib.sh"
need_built "$PLAYER" "$CATALOGUE"
need_commands Xvfb xdotool sqlite3
start_xvfb
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run XDG_CACHE_HOME=$WORK/cache
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
# The store's writes here are the player's own and the tool's, not the name
# lookups': those are off, and nothing goes to the network.
bash "$ROOT/tests/support/set_setting.sh" "$CATALOGUE" "Look Up Names" 0
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
DB=$XDG_CONFIG_HOME/quorvane-cdplayer/registry.sqlite3
LEDGER=$WORK/acknowledged  # lines of the export that must stay, one a name
: >"$LEDGER"

# One minute of silence for every disc; sparse, so it costs no disk.
truncate -s $((60 * 75 * 2352)) "$WORK/silence.bin"
# disc N: two tracks, the second starting N frames after 2 s, so that every
# disc has a table of contents, and so an identifier, of its own.
disc() {
  local n=$1 frames=$((150 + $1))
  printf 'FILE "silence.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 %02d:%02d:%02d\n' \
    $((frames / 4500)) $((frames / 75 % 60)) $((frames % 75)) >"$WORK/disc$n.cue"
  echo "$WORK/disc$n.cue"
}

# random_ms MAX: a pause of 0 to MAX ms.
pause() { sleep "$(awk -v r=$((RANDOM % ($1 + 1))) 'BEGIN { printf "%.3f", r / 1000 }')"; }

start_player() {  # start_player CUE: the player on that disc, its window found
  QUORVANE_CDROM=$1 "$PLAYER" >>"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  PLAYER_WID=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane CD Player$' | head -1) ||
    { echo "no player window" >&2; return 1; }
}

kill_player() {
  kill -KILL "$PLAYER_PID" 2>/dev/null || true
  wait "$PLAYER_PID" 2>/dev/null || true
}

loop_start() {
  QUORVANE_CDROM=$(disc "$1") "$PLAYER" >>"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  pause 400
  kill_player
}

loop_close() {
  start_player "$(disc "$1")" || { kill_player; return 1; }
  kill -TERM "$PLAYER_PID"
  pause 30
  kill_player
}

loop_name() {
  local n=$1 dialog gone=0 until
  start_player "$(disc "$n")" || { kill_player; return 1; }
  xdotool mousemove --window "$PLAYER_WID" 81 57 click 1  # "Set disc Name"
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Disc No\. ' | head -1) ||
    { echo "no naming dialog" >&2; kill_player; return 1; }
  xdotool mousemove --window "$dialog" 150 18 click 1 key ctrl+a type --delay 1 "Artist L$n"
  xdotool mousemove --window "$dialog" 150 42 click 1 key ctrl+a type --delay 1 "Title L$n"
  xdotool mousemove --window "$dialog" 116 268 click 1
  until=$(($(date +%s%N) + (RANDOM % 61) * 1000000))
  while [ "$(date +%s%N)" -lt "$until" ]; do
    if ! xdotool search --onlyvisible --name '^Disc No\. ' >/dev/null 2>&1; then
      gone=1
      break
    fi
  done
  kill_player
  if [ "$gone" = 1 ]; then
    printf '"Artist"="Artist L%s"\n"Title"="Title L%s"\n' "$n" "$n" >>"$LEDGER"
    ACKED=$((ACKED + 2))
  fi
}

loop_import() {
  local n=$1 i file=$WORK/import.reg pid code=0
  {
    printf 'REGEDIT4\r\n\r\n'
    for i in $(seq 10); do
      printf '[HKEY_CURRENT_USER\\Quorvane\\CD Player\\%08X]\r\n' $((0x1C000000 + n * 16 + i))
      printf '"Artist"="Import L%s-%s"\r\n"Title"="Album L%s-%s"\r\n\r\n' "$n" "$i" "$n" "$i"
    done
  } >"$file"
  "$CATALOGUE" import "$file" >/dev/null 2>>"$WORK/catalogue.log" &
  pid=$!
  pause 15
  # Exited by itself, 0: the tool said the import was done.
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || code=$?
    if [ "$code" = 0 ]; then
      for i in $(seq 10); do
        printf '"Artist"="Import L%s-%s"\n"Title"="Album L%s-%s"\n' "$n" "$i" "$n" "$i" >>"$LEDGER"
      done
      ACKED=$((ACKED + 20))
    fi
    return
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

ACKED=0 LOST=0 DAMAGED=0 BROKEN=0 FAILED=0
declare -A KIND
started=$(date +%s)
for n in $(seq "$LOOPS"); do
  kind=$(echo start close name import | cut -d' ' -f$((RANDOM % 4 + 1)))
  KIND[$kind]=$((${KIND[$kind]:-0} + 1))
  "loop_$kind" "$n" || FAILED=$((FAILED + 1))
  [ -f "$DB" ] || continue  # killed before the store was made
  check=$(sqlite3 "$DB" 'PRAGMA integrity_check' 2>&1 || true)
  if [ "$check" != ok ]; then
    BROKEN=$((BROKEN + 1))
    echo "loop $n ($kind): integrity_check says: $check" >&2
  fi
  damaged=$(find "$(dirname "$DB")" -name 'registry.sqlite3.damaged-*' | wc -l)
  if [ "$damaged" != "$DAMAGED" ]; then
    echo "loop $n ($kind): a damaged file was set aside" >&2
    DAMAGED=$damaged
  fi
  "$CATALOGUE" export --regedit4 "$WORK/export.reg" 2>>"$WORK/catalogue.log" || true
  missing=$(tr -d '\r' <"$WORK/export.reg" | sort -u | comm -13 - <(sort -u "$LEDGER") | wc -l)
  if [ "$missing" != "$LOST" ]; then
    echo "loop $n ($kind): $((missing - LOST)) acknowledged names are gone" >&2
    LOST=$missing
  fi
  [ $((n % 100)) = 0 ] && echo "$n loops: lost $LOST, damaged $DAMAGED, failed checks $BROKEN" >&2
done

echo "loops: $LOOPS (start ${KIND[start]:-0}, close ${KIND[close]:-0}, name ${KIND[name]:-0}, import ${KIND[import]:-0})"
echo "names acknowledged before a kill: $ACKED"
echo "lost names: $LOST"
echo "damaged files: $DAMAGED"
echo "failed integrity checks: $BROKEN"
echo "loops whose window or dialog did not come: $FAILED"
echo "seconds: $(($(date +%s) - started))"
[ "$LOST" = 0 ] && [ "$DAMAGED" = 0 ] && [ "$BROKEN" = 0 ]
