#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tray icon in a real notification area: trayer docks it under Xvfb, and
# xdotool's clicks on it come back as the component's events.
PROBE=$1
source "$(dirname "$0")/lib.sh"
command -v trayer >/dev/null || fail "trayer is not installed (Debian package trayer)"

start_x
# The probe starts on a desktop with no notification area yet: it says so
# once, and its icon docks when a tray appears.
"$PROBE" >"$E2E_TMP/events" 2>"$E2E_TMP/player.log" &
PROBE_PID=$!
E2E_PIDS+=("$PROBE_PID")

# events N: waits until the probe has written N lines, then prints them.
events() {
  for _ in $(seq 100); do
    [ "$(wc -l <"$E2E_TMP/events")" -ge "$1" ] && break
    sleep 0.1
  done
  head -n "$1" "$E2E_TMP/events" | paste -sd' '
}
expect() {
  local got
  got=$(events "$1")
  [ "$got" = "$2" ] || fail "after $3: got '$got', wanted '$2'"
}

expect 1 "unavailable" "a start without a tray"
[ "$(grep -c 'has no notification area' "$E2E_TMP/player.log")" -eq 1 ] ||
  fail "no single line on stderr about the missing notification area"

trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
  >"$E2E_TMP/trayer.log" 2>&1 &
E2E_PIDS+=($!)
PANEL=$(timeout 30 xdotool search --sync --name '^panel$' | head -1) || fail "no tray panel"

# The docked icon's window, once it is in the panel: size and place on screen.
for _ in $(seq 100); do
  dock=$(xwininfo -tree -id "$PANEL" | grep '"tray_probe"' | head -1 || true)
  [ -n "$dock" ] && break
  sleep 0.1
done
[ -n "$dock" ] || fail "the icon never docked"
read -r w h x y < <(echo "$dock" | sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/')
xdotool mousemove $((x + w / 2)) $((y + h / 2))

xdotool click 1
expect 2 "unavailable click" "a left click"

# The tray reports up, double click, up: a click on each release. The pause
# keeps the first click out of the double click.
sleep 1
xdotool click --repeat 2 --delay 80 1
expect 5 "unavailable click click dblclick click" "a double click"

# A right click opens the icon's own context menu at the pointer (Qt's, the
# one a D-Bus tray is given too) on the button's release, and is reported as
# it opens; the chosen item runs. While the button is down nothing opens, so
# a press, a drag and a release cannot choose an item in one gesture.
windows_before=$(xdotool search --onlyvisible --classname tray_probe | sort)
xdotool mousedown 3
for _ in $(seq 10); do
  [ -z "$(comm -13 <(echo "$windows_before") \
    <(xdotool search --onlyvisible --classname tray_probe | sort))" ] ||
    fail "the menu opened on the right button's press"
  sleep 0.1
done
[ "$(wc -l <"$E2E_TMP/events")" -eq 5 ] || fail "the press was taken as the right click"
xdotool mouseup 3
menu=
for _ in $(seq 100); do
  menu=$(comm -13 <(echo "$windows_before") \
    <(xdotool search --onlyvisible --classname tray_probe | sort) | head -1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "no menu opened"
eval "$(xdotool getwindowgeometry --shell "$menu")"
px=$((x + w / 2))
py=$((y + h / 2))
# At the pointer: a corner of the menu there (above it, at the screen's
# bottom edge).
[ "$px" -ge $((X - 2)) ] && [ "$px" -le $((X + WIDTH)) ] &&
  [ "$py" -ge $((Y - 2)) ] && [ "$py" -le $((Y + HEIGHT + 2)) ] ||
  fail "the menu opened at ${X},${Y} ${WIDTH}x${HEIGHT}, away from the pointer at $px,$py"
xdotool key h
expect 7 "unavailable click click dblclick click right menu hello" "choosing Hello"
# The next click once the menu has gone, and its grab of the pointer with it
# (a press in the same instant is lost, as it would be for anyone).
for _ in $(seq 100); do
  xdotool search --onlyvisible --classname tray_probe | grep -qx "$menu" || break
  sleep 0.1
done
sleep 0.5

xdotool click 3
sleep 0.5
xdotool key e
expect 9 "unavailable click click dblclick click right menu hello right bye" "choosing Exit"
timeout 20 tail --pid="$PROBE_PID" -f /dev/null || fail "the probe did not end"
wait "$PROBE_PID" || fail "the probe exited with $?"
echo "tray ok"
