#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's activation token reaches the compositor with the panel's
# surface (xdg-activation), once. sway offers xdg-activation (weston does
# not); headless, it needs no display. The player's protocol traffic is read
# in WAYLAND_DEBUG's log, sway's answer in its own.
# Exit code 77: sway or Qt's Wayland platform is missing.
PLAYER=$1
source "$(dirname "$0")/lib.sh"
export QUORVANE_CDROM=demo

command -v sway >/dev/null || { echo "SKIP: sway is missing"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "SKIP: Qt's Wayland platform is missing (qt6-wayland)"; exit 77; }

# Qt unloads its Wayland shell plugin before the leak check runs, so what
# that plugin keeps for the process's life cannot be told from a leak of
# ours; the X11 runs check the player's own memory.
if [ -n "${LSAN_OPTIONS:-}" ]; then export LSAN_OPTIONS="$LSAN_OPTIONS:detect_leaks=0"; fi
export XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/run"
export XDG_CACHE_HOME="$E2E_TMP/cache"
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
settings_value "Look Up Names" 0
unset DISPLAY QT_QPA_PLATFORM

# sway will not run as root; as root it runs as nobody, in a folder of its
# own, and the player (root) reaches its socket by path.
sway_dir="$E2E_TMP/sway"
mkdir -p -m 700 "$sway_dir"
printf 'focus_on_window_activation focus\n' >"$E2E_TMP/sway.cfg"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$E2E_TMP"
  chmod 644 "$E2E_TMP/sway.cfg"
  chown nobody "$sway_dir"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$sway_dir" XDG_RUNTIME_DIR="$sway_dir" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -d -c "$E2E_TMP/sway.cfg" >"$E2E_TMP/sway.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  socket=$(find "$sway_dir" -maxdepth 1 -name 'wayland-*' -type s 2>/dev/null | head -1)
  [ -n "$socket" ] && break
  sleep 0.1
done
[ -n "$socket" ] || fail "sway did not start: $(tail -5 "$E2E_TMP/sway.log")"

# A launcher's token for the first start: the panel's own surface is
# activated with it, once, and sway hears of it.
token="qv-launch-$$"
XDG_ACTIVATION_TOKEN=$token WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
  "$PLAYER" >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!
E2E_PIDS+=("$PLAYER_PID")
wait_line "$E2E_TMP/player.log" "xdg_activation_v1@[0-9]*\.activate(\"$token\"" \
  "the token never reached the compositor"
# The surface activated is the one whose toplevel is the panel.
activated=$(grep -o "activate(\"$token\", wl_surface@[0-9]*)" "$E2E_TMP/player.log" |
  sed 's/.*wl_surface@\([0-9]*\))/\1/')
[ "$(echo "$activated" | wc -l)" -eq 1 ] || fail "the token was used $(echo "$activated" | wc -l) times"
toplevel=$(grep -o "xdg_surface@[0-9]*\.get_toplevel(new id xdg_toplevel@[0-9]*)" "$E2E_TMP/player.log" |
  head -1 | sed 's/xdg_surface@\([0-9]*\)\..*/\1/')
grep -q "xdg_wm_base@[0-9]*\.get_xdg_surface(new id xdg_surface@$toplevel, wl_surface@$activated)" \
  "$E2E_TMP/player.log" || fail "the token went with wl_surface@$activated, not the panel's"
wait_line "$E2E_TMP/sway.log" 'activate request' "sway never heard the activation"
stop_player
echo "activation ok"
