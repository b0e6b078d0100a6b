#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player under a Wayland compositor that can be seen and clicked: weston
# with its X11 back end inside Xvfb (the pointer is xdotool's on weston's
# window), the player's protocol traffic in WAYLAND_DEBUG's log. The panel
# shows the same pixels as under X11, at scale 1 and 2; a drag by the body hands the move to
# the compositor and the next click plays; the frames go straight to the
# compositor, damaged rectangles only; a right click on the body opens the
# tray's menu; minimised without a tray, a second start brings the panel
# back; the naming dialog's maximise and minimise leave the player running
# with the dialog back in its normal state.
# Exit code 77: weston or Qt's Wayland platform is missing.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
source "$(dirname "$0")/lib.sh"
mkdir -p "$ARTEFACTS"
export QUORVANE_CDROM=demo

command -v weston >/dev/null || { echo "SKIP: weston is missing"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "SKIP: Qt's Wayland platform is missing (qt6-wayland)"; exit 77; }

# still SHOOT FILE: waits (bounded) until two pictures taken by SHOOT half a
# second apart agree, then stops the player, takes FILE and lets it go on.
still() {
  for _ in $(seq 60); do
    "$1" "$E2E_TMP/a.png"
    sleep 0.5
    "$1" "$E2E_TMP/b.png"
    if "$PROBE" --diff "$E2E_TMP/a.png" "$E2E_TMP/b.png" >/dev/null; then
      kill -STOP "$PLAYER_PID"
      "$1" "$2"
      kill -CONT "$PLAYER_PID"
      "$PROBE" --diff "$E2E_TMP/b.png" "$2" >/dev/null && return 0
    fi
  done
  fail "the panel never stood still"
}

# --- the panel under X11, stopped: what Wayland must show too ----------------
# At scale 1 and 2, in wayland-x11-stopped-SCALE.png.
start_x
for S in 1 2; do
  QT_SCALE_FACTOR=$S start_player
  xdotool mousemove --window "$PLAYER_WID" $((337 * S)) $((57 * S)) click 1  # stop
  xdotool mousemove 1000 700
  wait_pixels "$E2E_TMP/x11.png" "$((336 * S)),$((57 * S))=#000000 $((152 * S)),$((52 * S))=#ffffff"
  still shot "$ARTEFACTS/wayland-x11-stopped-$S.png"
  stop_player
done

# --- weston in the same X server ----------------------------------------------
# start_weston SCALE: weston's screen is 800 x 600 pixels of the X server,
# at SCALE; its socket is $socket, its window $weston_wid.
start_weston() {
  socket=qv-wayland-$$-$1
  # No animations: a window that goes or comes is at once where it ends.
  printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
    >"$E2E_TMP/weston.ini"
  weston --config="$E2E_TMP/weston.ini" --backend=x11-backend.so --use-pixman --scale="$1" \
    --width=$((800 / $1)) --height=$((600 / $1)) --socket="$socket" --idle-time=0 \
    --log="$E2E_TMP/weston.log" >/dev/null 2>&1 &
  WESTON_PID=$!
  E2E_PIDS+=("$WESTON_PID")
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(cat "$E2E_TMP/weston.log")"
  weston_wid=$(xwininfo -root -tree | awk '/"Weston Compositor/ {print $1; exit}')
  [ -n "$weston_wid" ] || fail "no weston window on the X server"
}
# Qt unloads its Wayland shell plugin before the leak check runs, so what
# that plugin keeps for the process's life cannot be told from a leak of
# ours; the X11 runs check the player's own memory.
if [ -n "${LSAN_OPTIONS:-}" ]; then export LSAN_OPTIONS="$LSAN_OPTIONS:detect_leaks=0"; fi
S=1
start_weston 1

# weston's X11 back end moves its pointer by the X pointer's steps, and puts
# it where the X pointer enters its window: every aim leaves and comes back.
aim() {
  xdotool mousemove 1000 700
  xdotool mousemove "$1" "$2"
}
screen() { import -window "$weston_wid" "$1"; }
# The panel's place on weston's screen, found by its left edge (power and
# minimise buttons, which nothing animates), in PX and PY.
find_panel() {
  local at
  aim 790 590  # the pointer off the panel: no button shows its hover face
  for _ in $(seq 50); do
    screen "$E2E_TMP/screen.png"
    if at=$("$PROBE" --find "$E2E_TMP/screen.png" "$ARTEFACTS/wayland-x11-stopped-$S.png" \
      0,0,$((44 * S)),$((69 * S))); then
      PX=${at%,*} PY=${at#*,}
      return 0
    fi
    sleep 0.2
  done
  fail "the panel is nowhere on weston's screen (see $ARTEFACTS/wayland-screen.png)"
}
panel_shot() {
  screen "$E2E_TMP/whole.png"
  convert "$E2E_TMP/whole.png" -crop "$((350 * S))x$((69 * S))+$PX+$PY" +repage "$1"
}
# wait_panel "X,Y=#rrggbb ...": the panel's pixels at its place.
wait_panel() {
  local points=() colours=() want got
  for p in $1; do
    points+=("${p%%=*}")
    colours+=("${p#*=}")
  done
  want=$(printf '%s\n' "${colours[@]}")
  for _ in $(seq 50); do
    panel_shot "$E2E_TMP/panel.png"
    got=$("$PROBE" "$E2E_TMP/panel.png" "${points[@]}")
    [ "$got" = "$want" ] && return 0
    sleep 0.2
  done
  cp "$E2E_TMP/panel.png" "$ARTEFACTS/wayland-panel-wrong.png"
  paste <(printf '%s\n' "${points[@]}") <(echo "$want") <(echo "$got") >&2
  fail "the panel's pixels (point, wanted, got)"
}
# count REGEX: how many lines of the player's protocol log match.
count() { grep -c -E "$1" "$E2E_TMP/player.log" || true; }

unset QT_QPA_PLATFORM
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 QUORVANE_TRACE=present \
  "$PLAYER" >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!
E2E_PIDS+=("$PLAYER_PID")
wait_line "$E2E_TMP/player.log" 'set_title("Quorvane CD Player")' "the panel never mapped under weston"
find_panel
aim $((PX + 337)) $((PY + 57))
xdotool click 1  # stop
aim 790 590
wait_panel "336,57=#000000 152,52=#ffffff"
screen "$ARTEFACTS/wayland-screen.png"
still panel_shot "$ARTEFACTS/wayland-stopped-1.png"
verdict=$("$PROBE" --diff "$ARTEFACTS/wayland-x11-stopped-1.png" "$ARTEFACTS/wayland-stopped-1.png") ||
  fail "the stopped panel under weston and under X11: $verdict"

# --- a drag by the body, then one click on play -------------------------------
moves=$(count 'xdg_toplevel@[0-9]+\.move\(')
aim $((PX + 5)) $((PY + 60))
xdotool mousedown 1
for _ in $(seq 10); do xdotool mousemove_relative -- -6 8; done
xdotool mouseup 1
[ "$(count 'xdg_toplevel@[0-9]+\.move\(')" -eq $((moves + 1)) ] ||
  fail "the drag did not hand one move to the compositor"
old_x=$PX old_y=$PY
find_panel
[ "$PX,$PY" != "$old_x,$old_y" ] || fail "the panel did not move from $PX,$PY"
aim $((PX + 265)) $((PY + 57))
xdotool click 1  # play, the first click after the drag
aim 790 590
# Playing: the pause bars on the play button, and no second move asked.
wait_panel "261,56=#ffffff 263,56=#000000"
[ "$(count 'xdg_toplevel@[0-9]+\.move\(')" -eq $((moves + 1)) ] ||
  fail "the click after the drag started another move"

# --- how the frames reach the compositor --------------------------------------
# Straight from the panel's picture: one buffer, attached again for every
# frame, only the changed rectangles damaged, no frame callbacks asked.
grep -q '^present: direct, scale 1$' "$E2E_TMP/player.log" ||
  fail "the frames do not go the direct way: $(grep '^present:' "$E2E_TMP/player.log")"
grep -q '/wayland\.so$' "/proc/$PLAYER_PID/maps" || fail "the direct way without the Wayland module"
from=$(wc -l <"$E2E_TMP/player.log")
recent=
for _ in $(seq 100); do  # ten frames of playing to look at
  recent=$(tail -n +$((from + 1)) "$E2E_TMP/player.log" |
    grep -E 'wl_surface@[0-9]+\.(attach|damage_buffer|frame)\(' || true)
  [ "$(grep -c 'attach(' <<<"$recent")" -ge 10 ] && break
  sleep 0.1
done
[ "$(grep -c 'attach(' <<<"$recent")" -ge 10 ] || fail "too few frames while playing: $recent"
buffers=$(grep -o 'attach(wl_buffer@[0-9]*' <<<"$recent" | sort -u | wc -l)
[ "$buffers" -eq 1 ] || fail "the frames used $buffers buffers"
! grep -q 'damage_buffer(0, 0, 350, 69)' <<<"$recent" || fail "a frame damaged all of the panel"
! grep -q '\.frame(' <<<"$recent" || fail "the frames asked for frame callbacks"

# --- a right click on the body: the tray's menu, its "&About" -----------------
popups=$(count 'xdg_surface@[0-9]+\.get_popup\(')
aim $((PX + 5)) $((PY + 60))
xdotool click 3
for _ in $(seq 50); do
  [ "$(count 'xdg_surface@[0-9]+\.get_popup\(')" -gt "$popups" ] && break
  sleep 0.1
done
[ "$(count 'xdg_surface@[0-9]+\.get_popup\(')" -gt "$popups" ] || fail "no menu opened"
screen "$ARTEFACTS/wayland-menu.png"
xdotool key a
wait_line "$E2E_TMP/player.log" 'set_title("Quorvane CD-Player")' "the menu's About did not open the box"
screen "$ARTEFACTS/wayland-about.png"
xdotool key Return

# --- minimised without a tray, a second start brings it back ------------------
# weston cannot bring a window forward on request (no xdg-activation): the
# panel comes back as a new window, where weston puts it.
toplevels=$(count 'get_toplevel\(')
aim $((PX + 24)) $((PY + 37))
xdotool click 1  # the minimise button: no tray, so minimised
for _ in $(seq 50); do
  [ "$(count 'xdg_toplevel@[0-9]+\.set_minimized\(')" -ge 1 ] && break
  sleep 0.1
done
[ "$(count 'xdg_toplevel@[0-9]+\.set_minimized\(')" -ge 1 ] || fail "the panel was not minimised"
code=0
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland timeout 20 "$PLAYER" >"$E2E_TMP/second.log" 2>&1 ||
  code=$?
[ "$code" -eq 0 ] || fail "the second start exited with $code: $(cat "$E2E_TMP/second.log")"
for _ in $(seq 50); do
  [ "$(count 'get_toplevel\(')" -gt "$toplevels" ] && break
  sleep 0.1
done
[ "$(count 'get_toplevel\(')" -gt "$toplevels" ] || fail "the second start did not bring the panel back"
find_panel

# --- the naming dialog's maximise and minimise --------------------------------
aim $((PX + 337)) $((PY + 57))
xdotool click 1  # stop again, so the panel stands still
find_panel
wait_panel "336,57=#000000 152,52=#ffffff"
screen "$E2E_TMP/alone-whole.png"
# below SCREEN FILE: the screen under weston's bar, the panel (whose title
# strip scrolls, whose buttons follow the dialog's opening) blacked out.
below() {
  convert "$1" -fill black -draw "rectangle $PX,$PY $((PX + 349)),$((PY + 68))" \
    -crop 800x568+0+32 +repage "$2"
}
below "$E2E_TMP/alone-whole.png" "$E2E_TMP/alone.png"
aim $((PX + 81)) $((PY + 57))
xdotool click 1  # "Set disc Name"
wait_line "$E2E_TMP/player.log" 'set_title("Disc No\. 00265E35 12 Tracks")' "no naming dialog"
# dialog_button NAME: where the dialog's minimise or maximise button is.
# The decoration is Qt's, its buttons at the right end of the title bar
# (close, maximise, minimise from the right); the dialog is what changed on
# the screen since the panel stood stopped alone.
dialog_button() {
  local box x y w h
  aim 790 590
  # Once two pictures of the screen agree, the dialog is drawn.
  screen "$E2E_TMP/dialog.png"
  for _ in $(seq 50); do
    sleep 0.2
    cp "$E2E_TMP/dialog.png" "$E2E_TMP/dialog-before.png"
    screen "$E2E_TMP/dialog.png"
    "$PROBE" --diff "$E2E_TMP/dialog-before.png" "$E2E_TMP/dialog.png" >/dev/null || continue
    below "$E2E_TMP/dialog.png" "$E2E_TMP/dialog-below.png"
    box=$("$PROBE" --bbox "$E2E_TMP/alone.png" "$E2E_TMP/dialog-below.png") && break
  done
  IFS=, read -r x y w h <<<"$box"
  [ "${w:-0}" -gt 300 ] || fail "no dialog on the screen ($box)"
  case $1 in
    maximized) echo $((x + w - 39)) $((y + 32 + 14)) ;;
    minimized) echo $((x + w - 63)) $((y + 32 + 14)) ;;
  esac
}
for button in maximized minimized; do
  dialogs=$(count 'get_toplevel\(')
  read -r dx dy < <(dialog_button "$button")
  echo "the dialog's $button button at $dx,$dy"
  cp "$E2E_TMP/dialog.png" "$ARTEFACTS/wayland-dialog-$button.png"
  aim "$dx" "$dy"
  xdotool click 1
  # The request goes out; the dialog's window is given up and shown anew in
  # the normal state, and the player lives.
  for _ in $(seq 50); do
    [ "$(count 'get_toplevel\(')" -gt "$dialogs" ] && break
    sleep 0.1
  done
  kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player died after the dialog's $button button"
  [ "$(count "set_${button}\\(")" -ge 1 ] || fail "the $button button asked nothing"
  [ "$(count 'get_toplevel\(')" -gt "$dialogs" ] || fail "the dialog did not come back after $button"
done
grep -q 'Protocol error\|fatal error' "$E2E_TMP/player.log" && fail "a protocol error"
kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player died"
# No buffer goes to a surface before the compositor configured it (it ends
# the connection): for each xdg_surface made, its wl_surface's first attach
# comes after its first configure.
early=$(awk '
  match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
    split(substr($0, RSTART, RLENGTH), w, /@|,|\)/); shell[w[4]] = w[2]; waiting[w[2]] = 1
  }
  match($0, /xdg_surface@[0-9]+\.configure\(/) {
    split(substr($0, RSTART, RLENGTH), w, /@|\./); delete waiting[w[2]]
  }
  match($0, /wl_surface@[0-9]+\.attach\(/) {
    split(substr($0, RSTART, RLENGTH), w, /@|\./)
    if ((w[2] in shell) && (shell[w[2]] in waiting)) print
  }' "$E2E_TMP/player.log")
[ -z "$early" ] || fail "a buffer before the first configure: $early"
stop_player

# --- at scale 2: through Qt's painting, the same pixels as X11's -------------
kill "$WESTON_PID"
wait "$WESTON_PID" 2>/dev/null || true
S=2
start_weston 2
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QUORVANE_TRACE=present "$PLAYER" \
  >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!
E2E_PIDS+=("$PLAYER_PID")
wait_line "$E2E_TMP/player.log" '^present: qt, Wayland at a scale other than 1$' \
  "at scale 2 the frames do not go through Qt"
find_panel
aim $((PX + 337 * S)) $((PY + 57 * S))
xdotool click 1  # stop
aim 790 590
wait_panel "$((336 * S)),$((57 * S))=#000000 $((152 * S)),$((52 * S))=#ffffff"
still panel_shot "$ARTEFACTS/wayland-stopped-2.png"
verdict=$("$PROBE" --diff "$ARTEFACTS/wayland-x11-stopped-2.png" "$ARTEFACTS/wayland-stopped-2.png") ||
  fail "the stopped panel at scale 2 under weston and under X11: $verdict"
stop_player
echo "wayland ok"
