#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A new disc's first sight: the player started on a 99-track sheet with
# CD-Text it has never seen, in a fresh settings file. Says how many times
# the disk was synced (fdatasync, fsync) before the first frame and after
# it, and the time from the exec to the first frame, ROUNDS times (7 unless
# given) for the new disc and for the same disc known, min/median/max.
#
#   bench/first-sight.sh [ROUNDS]      # FIRST_BUILD=build names the build
set -euo pipefail

ROUNDS=${1:-7}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FIRST_BUILD:-$ROOT/build}
PLAYER=$BUILD/src/quorvane-cdplayer
CATALOGUE=$BUILD/src/tools/catalogue/quorvane-catalogue
TOOL=$ROOT/build/bench/peers_tool
source "$ROOT/bench/lib.sh"
need_built "$PLAYER" "$CATALOGUE" "$TOOL"
need_commands Xvfb strace
start_xvfb
export XDG_CACHE_HOME=$WORK/cache XDG_RUNTIME_DIR=$WORK/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME

truncate -s $((100 * 2 * 75 * 2352)) "$WORK/silence.bin"
{
  printf 'PERFORMER "Band"\nTITLE "Album"\nFILE "silence.bin" BINARY\n'
  for t in $(seq 99); do
    f=$(((t - 1) * 150))
    printf '  TRACK %02d AUDIO\n    TITLE "Song %d"\n    INDEX 01 %02d:%02d:%02d\n' \
      "$t" "$t" $((f / 4500)) $((f / 75 % 60)) $((f % 75))
  done
} >"$WORK/disc.cue"
export QUORVANE_CDROM=$WORK/disc.cue

# A fresh settings file, the drive chosen, no lookups: only the disc writes.
fresh() {
  export XDG_CONFIG_HOME=$WORK/config$1
  mkdir -p -m 700 "$XDG_CONFIG_HOME"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"Look Up Names"="0"\r\n"Default Drive"="D"\r\n' |
    "$CATALOGUE" import - >/dev/null
}

fresh sync
QUORVANE_TRACE=first-frame timeout 4 strace -f -qq -e trace=fdatasync,fsync,write -o "$WORK/strace" \
  "$PLAYER" >/dev/null 2>&1 || true
awk '/first-frame/ {seen = 1} /fdatasync\(|fsync\(/ {if (seen) after++; else before++}
     END {printf "syncs of the disk, a new disc: %d before the first frame, %d after it (to the close)\n", before, after}' \
  "$WORK/strace"

frames() {  # frames KNOWN: ms from exec to the first frame, min/median/max
  for i in $(seq "$ROUNDS"); do
    fresh "$1$i"
    if [ "$1" = known ]; then timeout 3 "$PLAYER" >/dev/null 2>&1 || true; fi
    QUORVANE_TRACE=first-frame timeout 3 "$TOOL" exec "$PLAYER" >"$WORK/log" 2>&1 || true
    awk '/^start / {s = $2} /^first-frame / {f = $2} END {if (s && f) printf "%.1f\n", (f - s) * 1000}' "$WORK/log"
  done | sort -n | awk '{a[NR] = $1} END {printf "%s / %s / %s ms", a[1], a[int((NR + 1) / 2)], a[NR]}'
}
echo "first frame, the disc new:   $(frames new)"
echo "first frame, the disc known: $(frames known)"
