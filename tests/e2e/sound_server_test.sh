#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player follows a real sound server of the test's own, in its own
# runtime folder and session bus: PulseAudio, or PipeWire as desktops run it
# (pipewire, wireplumber, pipewire-pulse), each with a null sink whose
# monitor the test records.
#   - started before the server, it plays silently, then finds the server:
#     sound on the monitor, and the volume bar shows the server's level;
#   - the stream is named (player, icon, music role, track);
#   - a pause corks the stream, and the resume plays the same one;
#   - the server killed while playing and brought back: sound again at once;
#   - started with the server there, it plays and shows the volume through
#     it, and never loads ALSA;
#   - through ALSA (the server's ALSA plugin, the player's own way to the
#     server shut), the stream is still the player's, in the music role.
#   sound_server_test.sh pulseaudio|pipewire PLAYER PROBE
# Exit code 77: the server's programs are not installed.
KIND=$1 PLAYER=$2 PROBE=$3
case $KIND in
  pulseaudio) tools=(pulseaudio pactl parec) ;;
  pipewire) tools=(pipewire wireplumber pipewire-pulse pactl parec dbus-daemon) ;;
  *)
    echo "usage: $0 pulseaudio|pipewire PLAYER PROBE" >&2
    exit 2
    ;;
esac
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing"
    exit 77
  fi
done
source "$(dirname "$0")/lib.sh"
export QUORVANE_CDROM=demo
start_x
export HOME=$E2E_TMP/home
mkdir -p "$HOME"
unset PULSE_SERVER PULSE_RUNTIME_PATH PULSE_CLIENTCONFIG
socket=$XDG_RUNTIME_DIR/pulse/native

# The session bus PipeWire's programs talk over, the test's own.
if [ "$KIND" = pipewire ]; then
  dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    >"$E2E_TMP/bus.log" 2>&1 &
  E2E_PIDS+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/bus" ] && break
    sleep 0.1
  done
  pipewire >"$E2E_TMP/pipewire.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break
    sleep 0.1
  done
  wireplumber >"$E2E_TMP/wireplumber.log" 2>&1 &
  E2E_PIDS+=($!)
fi

# start_server: the server the player speaks to (for PipeWire its pulse
# server), with the null sink as its default; sets SERVER_PID.
start_server() {
  mkdir -p "$XDG_RUNTIME_DIR/pulse"
  if [ "$KIND" = pulseaudio ]; then
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
      -L "module-null-sink sink_name=qv_null" \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
      >>"$E2E_TMP/server.log" 2>&1 &
  else
    pipewire-pulse >>"$E2E_TMP/server.log" 2>&1 &
  fi
  SERVER_PID=$!
  E2E_PIDS+=("$SERVER_PID")
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$E2E_TMP/server.log")"
  if [ "$KIND" = pipewire ]; then
    pactl load-module module-null-sink sink_name=qv_null >/dev/null || fail "no null sink"
  fi
  pactl set-default-sink qv_null
  pactl set-sink-volume qv_null 50%
}

kill_server() {
  kill -KILL "$SERVER_PID"
  wait "$SERVER_PID" 2>/dev/null || true
}

# The player's stream: its index, a property, whether it is corked.
stream_index() { pactl list short sink-inputs | awk 'NR == 1 {print $1}'; }
stream_property() {
  pactl list sink-inputs | sed -n "s/^[[:space:]]*$1 = \"\\(.*\\)\"\$/\\1/p" | head -1
}
stream_corked() { pactl list sink-inputs | sed -n 's/^[[:space:]]*Corked: //p' | head -1; }
expect() {
  local what=$1 want=$2 got=""
  shift 2
  for _ in $(seq 100); do
    got=$("$@" 2>/dev/null || true)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$what: got '$got', wanted '$want'"
}

# expect_sound WHAT: a recording of the null sink's monitor (exact zeros while
# nothing plays), from now on,
# comes to hold more than silence within 10 s (read as it grows).
expect_sound() {
  local rec=$E2E_TMP/monitor.raw
  parec --latency-msec=20 -d qv_null.monitor --raw --format=s16le --channels=2 --rate=44100 \
    >"$rec" 2>/dev/null &
  local recorder=$!
  for _ in $(seq 100); do
    if tail -c 88200 "$rec" | od -An -v -td2 -w2 | awk '$1 > 2 || $1 < -2 {found = 1} END {exit !found}'; then
      kill "$recorder"
      wait "$recorder" 2>/dev/null || true
      return 0
    fi
    sleep 0.1
  done
  kill "$recorder"
  fail "$1: the monitor stayed silent"
}

# The volume bar: 15 x 16 at (181, 12), a line every other row from the
# bottom, lit up to the level.
expect_bar_level() {
  local level=$1 top=$((12 + 2 * (8 - $1) + 1)) unlit
  unlit=$((top - 2))
  if [ "$level" -ge 8 ]; then
    wait_pixels "$E2E_TMP/bar.png" "188,$top=#ffffff"
  else
    wait_pixels "$E2E_TMP/bar.png" "188,$top=#ffffff 188,$unlit=#808080"
  fi
}

# 1. The player first: silent, then the server comes and is found.
start_player
wait_line "$E2E_TMP/player.log" 'no sound output' "the player did not say it plays silently"
start_server
started=$(date +%s.%N)
expect "the stream once the server came" "Quorvane CD Player" stream_property application.name
expect_sound "after the server came"
echo "late server heard after $(echo "$(date +%s.%N) - $started" | bc) s"
wait_line "$E2E_TMP/player.log" 'sound output now PulseAudio' "no line about the server found"
# 50 % is level 4 on the bar.
expect_bar_level 4
pactl set-sink-volume qv_null 100%
expect_bar_level 8
# PipeWire's own volume tool, as the desktop's settings set it: a quarter is
# level 2.
if [ "$KIND" = pipewire ] && command -v wpctl >/dev/null; then
  wpctl set-volume @DEFAULT_AUDIO_SINK@ 0.25
  expect_bar_level 2
  pactl set-sink-volume qv_null 100%
fi

# 2. The stream's names.
expect "icon" org.quorvane.cdplayer stream_property application.icon_name
expect "role" music stream_property media.role
expect "media name" "Track 1" stream_property media.name

# 3. A pause corks the same stream; the resume plays it again.
index=$(stream_index)
expect "playing" no stream_corked
xdotool mousemove --window "$PLAYER_WID" 265 57 click 1
expect "paused" yes stream_corked
[ "$(stream_index)" = "$index" ] || fail "the pause made another stream"
xdotool mousemove --window "$PLAYER_WID" 265 57 click 1
expect "resumed" no stream_corked
[ "$(stream_index)" = "$index" ] || fail "the resume made another stream"
expect_sound "after the resume"

# 4. The server killed while playing and brought back.
kill_server
wait_line "$E2E_TMP/player.log" 'failed while playing' "the failure was not told"
start_server
back=$(date +%s.%N)
expect "the stream on the server again" "Quorvane CD Player" stream_property application.name
expect_sound "after the server came back"
echo "sound again $(echo "$(date +%s.%N) - $back" | bc) s after the server came back"
# The volume bar is on the new server's level (start_server's 50 %), and
# the stream and the volume share one connection.
expect_bar_level 4
clients() { pactl list clients | grep -c 'application.name = "Quorvane CD Player"'; }
expect "the player's connections" 1 clients
stop_player
lines=$(grep -c 'sound output' "$E2E_TMP/player.log" || true)
# silent at start, found, failed, found again: each change one line.
[ "$lines" -ge 3 ] || fail "$lines lines about the way out: $(cat "$E2E_TMP/player.log")"
grep -qi 'ALSA lib\|^pulse\|pw\.' "$E2E_TMP/player.log" && fail "library chatter on stderr"

# 4b. Started with the server there: the stream, the volume bar, and no ALSA
# in the player (loaded only where no server answers).
alsa_mapped() { grep -q '/libasound\.so' "/proc/$PLAYER_PID/maps"; }
start_player
expect "the stream of a player started beside the server" "Quorvane CD Player" \
  stream_property application.name
expect_sound "started beside the server"
pactl set-sink-volume qv_null 50%
expect_bar_level 4
alsa_mapped && fail "ALSA is mapped while playing through the server"
stop_player

# 5. Through ALSA's plugin for the server, the player's own way shut.
printf 'pcm.!default { type pulse server "unix:%s" }\nctl.!default { type pulse server "unix:%s" }\n' \
  "$socket" "$socket" >"$E2E_TMP/asound.conf"
PULSE_SERVER=unix:$E2E_TMP/nobody ALSA_CONFIG_PATH=$E2E_TMP/asound.conf start_player
expect "the stream through ALSA" "Quorvane CD Player" stream_property application.name
expect "its icon" org.quorvane.cdplayer stream_property application.icon_name
expect "its role" music stream_property media.role
expect_sound "through ALSA"
alsa_mapped || fail "playing through ALSA, yet libasound is not mapped"
stop_player
grep -q 'sound output' "$E2E_TMP/player.log" && fail "ALSA played, yet: $(cat "$E2E_TMP/player.log")"

# 6. Through PipeWire's own ALSA plugin, where it is installed (Debian's
# pipewire-alsa, which cannot be installed beside pulseaudio, so not on the
# test machines that run both servers): named by PIPEWIRE_PROPS, set once at
# the start, so the stream keeps the plugin's own name, not the track's.
plugin=$(find /usr/lib/*/alsa-lib -name libasound_module_pcm_pipewire.so 2>/dev/null | head -1)
if [ "$KIND" = pipewire ] && [ -n "$plugin" ]; then
  printf 'pcm_type.pipewire { lib "%s" }\npcm.!default { type pipewire }\n' "$plugin" \
    >"$E2E_TMP/asound.conf"
  PULSE_SERVER=unix:$E2E_TMP/nobody ALSA_CONFIG_PATH=$E2E_TMP/asound.conf start_player
  expect "the stream through PipeWire's ALSA plugin" "Quorvane CD Player" stream_property application.name
  expect "its icon" org.quorvane.cdplayer stream_property application.icon_name
  expect "its role" music stream_property media.role
  expect "its name" "ALSA Playback" stream_property media.name
  stop_player
fi
echo "sound server $KIND ok"
