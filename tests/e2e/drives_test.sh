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
echo "drives ok"
