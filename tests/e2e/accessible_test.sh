#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program read and worked through the accessibility bus, as a
# screen reader connects: at-spi2-core's bus under a private D-Bus session,
# the player on the demo disc, a client that finds its buttons by name,
# reads the time and presses buttons.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
HERE=$(dirname "$0")
if [ -z "${QV_IN_DBUS_SESSION:-}" ]; then
  exec env QV_IN_DBUS_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
source "$HERE/lib.sh"
mkdir -p "$ARTEFACTS"

start_x
export QUORVANE_CDROM=demo
# Qt speaks on the bus even when no reader has asked the desktop to enable it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_player

# Debian's own Python holds pyatspi, whatever other python3 the PATH finds.
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
"$PYTHON" "$HERE/atspi_reader.py" || fail "the accessibility bus"
stop_player
echo "accessible ok"
