#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop knows the player's window by the launcher entry's id: its X11
# class under Xvfb (WM_CLASS, what StartupWMClass names), and its app_id
# under a Wayland compositor (weston's headless back end, which logs what
# its clients ask of it).
#   identity_test.sh x11|wayland PLAYER DESKTOP_FILE APP_ID
# Exit code 77: the Wayland part lacks weston or Qt's Wayland platform.
MODE=$1 PLAYER=$2 DESKTOP_FILE=$3 APP_ID=$4
source "$(dirname "$0")/lib.sh"
export QUORVANE_CDROM=demo

class=$(grep '^StartupWMClass=' "$DESKTOP_FILE" | cut -d= -f2)
[ "$class" = "$APP_ID" ] || fail "StartupWMClass is '$class', not $APP_ID"

skip() {
  echo "SKIP: $*"
  exit 77
}

if [ "$MODE" = x11 ]; then
  start_x
start_player
wm_class=$(xprop -id "$PLAYER_WID" WM_CLASS)
[ "$wm_class" = "WM_CLASS(STRING) = \"$APP_ID\", \"$APP_ID\"" ] ||
  fail "X11: $wm_class, wanted the instance and the class $APP_ID"
stop_player
# A resource name the user sets stays the instance name; the class stays.
RESOURCE_NAME=mine start_player
wm_class=$(xprop -id "$PLAYER_WID" WM_CLASS)
[ "$wm_class" = "WM_CLASS(STRING) = \"mine\", \"$APP_ID\"" ] || fail "X11 with RESOURCE_NAME: $wm_class"
stop_player
echo "X11 identity ok"
exit 0
fi

command -v weston >/dev/null || skip "weston is missing (Debian package weston)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "Qt's Wayland platform is missing (Debian package qt6-wayland)"
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/run"
export XDG_CACHE_HOME="$E2E_TMP/cache"
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
settings_value "Look Up Names" 0
unset DISPLAY
socket=qv-identity-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --logger-scopes=proto \
  --log="$E2E_TMP/weston.log" >/dev/null 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(cat "$E2E_TMP/weston.log")"
# Qt unloads its Wayland shell plugin before the leak check runs, so what
# that plugin keeps for the process's life cannot be told from a leak of
# ours; the X11 runs check the player's own memory.
if [ -n "${LSAN_OPTIONS:-}" ]; then export LSAN_OPTIONS="$LSAN_OPTIONS:detect_leaks=0"; fi
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$PLAYER" >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!
E2E_PIDS+=("$PLAYER_PID")
# The compositor logs each request it gets; the window's title comes with it.
for _ in $(seq 100); do
  grep -q 'set_title("Quorvane CD Player")' "$E2E_TMP/weston.log" && break
  kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended under Wayland"
  sleep 0.1
done
grep -q 'set_title("Quorvane CD Player")' "$E2E_TMP/weston.log" ||
  fail "Wayland: the window never mapped"
app_ids=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$E2E_TMP/weston.log" |
  sed 's/.*("\(.*\)")/\1/' | sort -u)
[ "$app_ids" = "$APP_ID" ] || fail "Wayland: app_id '$app_ids', wanted $APP_ID"
stop_player
echo "Wayland identity ok"
