#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player given paths that are no CD drives: a character device and
# FIFOs. It starts, says one line about each, shows no disc, and ends
# cleanly.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
# A FIFO would hang a program that opened it to read; one named as a sheet
# goes to the image drive, which opens only regular files.
mkfifo "$E2E_TMP/pipe" "$E2E_TMP/pipe.cue"
export QUORVANE_CDROM="/dev/null:$E2E_TMP/pipe:$E2E_TMP/pipe.cue" QUORVANE_TRACE=title
start_player

# No disc: the stop button shows eject.
wait_pixels "$E2E_TMP/nodisc.png" "336,57=#000000"
cp "$E2E_TMP/nodisc.png" "$ARTEFACTS/no-cd-drive.png"
cp "/proc/$PLAYER_PID/maps" "$E2E_TMP/maps"
stop_player

log=$E2E_TMP/player.log
grep -q "^title: No Disc$" "$log" || fail "the strip never said No Disc"
grep -q "drive D: /dev/null is not a CD drive (a character device); the drive is empty" "$log" ||
  fail "no line about /dev/null"
grep -q "drive E: $E2E_TMP/pipe is not a CD drive (a FIFO); the drive is empty" "$log" ||
  fail "no line about the FIFO"
grep -q "drive F: disc image $E2E_TMP/pipe.cue: .*; the drive is empty" "$log" ||
  fail "no line about the FIFO named as a sheet"
# One line each, however often the panel asked the drives.
said=$(grep -c "drive [DEF]:" "$log" || true)
[ "$said" = 3 ] || fail "expected three lines about the drives, got $said"

# A drive's path (one still to be plugged in) is asked about through libcdio,
# which only a drive loads: the paths above are no drives.
! grep -q '/libcdio\.so' "$E2E_TMP/maps" || fail "libcdio is mapped, with no drive listed"
QUORVANE_CDROM=/dev/qv-drive-to-come "$PLAYER" >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!
E2E_PIDS+=("$PLAYER_PID")
# It tells of the missing drive in a box of its own.
timeout 30 xdotool search --sync --name '^Quorvane CD Player Error$' >/dev/null || fail "no box"
wait_line "$E2E_TMP/player.log" "drive D: /dev/qv-drive-to-come" "no line about the drive to come"
grep -q '/libcdio\.so' "/proc/$PLAYER_PID/maps" || fail "a drive listed, yet no libcdio"
# Ended as the session would, the box still open (which the player does not
# yet outlive cleanly: not what this part looks at).
kill -TERM "$PLAYER_PID"
timeout 20 tail --pid="$PLAYER_PID" -f /dev/null || fail "player did not end"
echo "drives ok"
