#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's tray icon on a panel that hosts icons over D-Bus, as KDE
# Plasma, GNOME's AppIndicator extension and most panels do: a stand-in
# StatusNotifierWatcher on a private session bus, the player under Xvfb.
# The item carries the player's menu (exported with dbusmenu, the same items,
# captions and check mark), Activate is the icon's left click, and the
# menu's events run the items.
#   tray_dbus_test.sh PLAYER SNI_HOST
PLAYER=$1 HOST=$2
for tool in dbus-run-session dbus-send xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages dbus and xdotool)"
    exit 77
  fi
done
if [ -z "${QV_PRIVATE_BUS:-}" ]; then
  QV_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
export QUORVANE_CDROM=demo QUORVANE_TRACE=title

start_x
# The panel is there before the player: Qt looks for it once, at start.
"$HOST" watch >"$E2E_TMP/host.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  grep -q '^ready$' "$E2E_TMP/host.log" && break
  sleep 0.1
done
grep -q '^ready$' "$E2E_TMP/host.log" || fail "the stand-in watcher did not start: $(cat "$E2E_TMP/host.log")"
start_player
wait_line "$E2E_TMP/host.log" '^item ' "the player's icon never registered with the watcher"
read -r _ service path < <(grep '^item ' "$E2E_TMP/host.log" | head -1) ||
  fail "the player's icon never registered with the watcher"
[ "$path" = /StatusNotifierItem ] || fail "the item is at $path"

# --- the item's properties ---------------------------------------------------
"$HOST" props "$service" >"$E2E_TMP/props" || fail "cannot read the item's properties"
prop() { sed -n "s/^$1=//p" "$E2E_TMP/props"; }
[ "$(prop Id)" = org.quorvane.cdplayer ] || fail "Id is '$(prop Id)'"
[ "$(prop Status)" = Active ] || fail "Status is '$(prop Status)'"
[ "$(prop Category)" = ApplicationStatus ] || fail "Category is '$(prop Category)'"
[ "$(prop ItemIsMenu)" = false ] || fail "ItemIsMenu is '$(prop ItemIsMenu)': a left click would open the menu"
[ -n "$(prop Menu)" ] && [ "$(prop Menu)" != / ] || fail "the item carries no menu"
grep -q '^ToolTip=.*Quorvane CD Player' "$E2E_TMP/props" || fail "tooltip: $(prop ToolTip)"
# The picture goes as pixels (a(iiay)): the player's 32 x 32 icon among them,
# four bytes a pixel.
grep -qE '^IconPixmap=\[.*\(32,32,4096( bytes)?\)' "$E2E_TMP/props" ||
  fail "no picture: $(prop IconPixmap | cut -c1-80)"

# --- the menu -----------------------------------------------------------------
# layout: "label enabled toggle" a line, "-" for a separator, as a panel sees it.
layout() {
  "$HOST" layout "$service" | awk -F'\t' '{ if ($2 == "separator") print "-"; else print $3, $4, $5 }'
}
id_of() { "$HOST" layout "$service" | awk -F'\t' -v l="$1" '$3 == l {print $1}'; }
expect_layout() {
  local want=$1 what=$2 got
  for _ in $(seq 50); do
    got=$(layout | paste -sd'|')
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "menu $what: got '$got', wanted '$want'"
}
# Access keys go as dbusmenu's underscores. The menu as it shows with the
# caption of its first item ($1) and H_int's mark ($2): the ways in (no recent
# disc yet, the demo drive the one in use), the playing options, the rest.
menu() {
  echo "$1 enabled -|H_int enabled $2|-|_Open Disc Image... enabled -|Recent _Discs disabled -|D: Demo Disc enabled checkmark:1|-|_Look up names enabled -|S_huffle enabled -|_Resume Discs enabled -|_Notify enabled checkmark:1|-|Look Up _This Disc Again disabled -|_Submit Disc to MusicBrainz... disabled -|-|_About enabled -|-|_Exit enabled -"
}
expect_layout "$(menu Hide -)" "at start"
event() {
  dbus-send --session --print-reply --dest="$service" "$(prop Menu)" com.canonical.dbusmenu.Event \
    "int32:$1" string:clicked variant:int32:0 uint32:0 >/dev/null || fail "Event $1"
}
visible() { xdotool search --onlyvisible --name '^Quorvane CD Player$' >/dev/null 2>&1; }

# "H&int" from the panel's menu: the item runs, and its mark follows.
hint=$(id_of H_int)
[ -n "$hint" ] || fail "no H_int item"
event "$hint"
expect_layout "$(menu Hide checkmark:1)" \
  "after H_int"
event "$hint"
expect_layout "$(menu Hide -)" \
  "after H_int twice"

# Activate is the left click: the window hides to the icon and comes back,
# and the first item's caption follows.
activate() {
  dbus-send --session --print-reply --dest="$service" /StatusNotifierItem \
    org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null || fail "Activate"
}
activate
expect_layout "$(menu Show -)" "after Activate"
for _ in $(seq 50); do visible || break; sleep 0.1; done
visible && fail "the window stayed on screen after Activate"
activate
expect_layout "$(menu Hide -)" \
  "after a second Activate"
for _ in $(seq 50); do visible && break; sleep 0.1; done
visible || fail "the window did not come back after a second Activate"

# "Show"/"Hide" from the menu does the same.
event "$(id_of Hide)"
expect_layout "$(menu Show -)" "after Hide"

# --- the ways in, through the menu ----------------------------------------------
event "$(id_of Show)"
for _ in $(seq 50); do visible && break; sleep 0.1; done
# sheet NAME SECONDS: NAME.cue, one silent track, its CD-Text title NAME.
sheet() {
  head -c $(($2 * 176400)) /dev/zero >"$E2E_TMP/$1.bin"
  printf 'TITLE "%s"\nFILE "%s.bin" BINARY\n  TRACK 01 AUDIO\n    TITLE "%s track"\n    INDEX 01 00:00:00\n' \
    "$1" "$1" "$1" >"$E2E_TMP/$1.cue"
}
sheet first 20
sheet second 21
# "Open Disc Image...": the desktop's file dialog; a path typed into it plays.
event "$(id_of "_Open Disc Image...")"
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Open Disc Image$' | head -1) ||
  fail "no Open dialog"
# The dialog has the focus, in its file name field.
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool type --delay 5 "$E2E_TMP/first.cue" || fail "cannot type into the Open dialog"
xdotool key Return || fail "cannot press Return in the Open dialog"
wait_line "$E2E_TMP/player.log" '^title: first track$' "the sheet chosen in the Open dialog did not play"
# Another through a second start; then both are in "Recent Discs", newest
# first, and the older one chosen there plays again.
"$PLAYER" "$E2E_TMP/second.cue" || fail "a second start with a sheet"
wait_line "$E2E_TMP/player.log" '^title: second track$' "the second start's sheet did not play"
# Each is named by its title from the catalogue (the CD-Text's, here).
recent='Recent _Discs enabled -|_1 second enabled -|_2 first enabled -|D: Disc Image (second.cue) enabled checkmark:1'
for _ in $(seq 50); do
  layout | paste -sd'|' | grep -qF "$recent" && break
  sleep 0.1
done
layout | paste -sd'|' | grep -qF "$recent" || fail "the recent discs in the menu: $(layout | paste -sd'|')"
lines_before=$(grep -c '^title: first track$' "$E2E_TMP/player.log")
event "$(id_of "_2 first")"
for _ in $(seq 100); do
  [ "$(grep -c '^title: first track$' "$E2E_TMP/player.log")" -gt "$lines_before" ] && break
  sleep 0.1
done
[ "$(grep -c '^title: first track$' "$E2E_TMP/player.log")" -gt "$lines_before" ] ||
  fail "the disc chosen in Recent Discs did not play"

# "Exit" from the panel's menu ends the player cleanly.
event "$(id_of _Exit)"
code=0
timeout 20 tail --pid="$PLAYER_PID" -f /dev/null || fail "the player did not end after Exit"
wait "$PLAYER_PID" || code=$?
[ "$code" -eq 0 ] || fail "the player exited with $code after Exit"
grep -q 'has no notification area' "$E2E_TMP/player.log" &&
  fail "the player found no notification area on a D-Bus panel"
echo "tray over D-Bus ok"
