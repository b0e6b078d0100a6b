#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built player's sound on a desktop with a sound server: a PulseAudio of
# the test's own (a null sink on a private socket) lists the player's stream
# by the player's name and icon, in the music role, named after the track.
# Without a server it plays through ALSA's default; without either, silently,
# with one line of its own on stderr and none of the libraries'.
#   sound_test.sh PLAYER
# Exit code 77: pulseaudio or pactl is not installed.
PLAYER=$1
for tool in pulseaudio pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages pulseaudio and pulseaudio-utils)"
    exit 77
  fi
done
source "$(dirname "$0")/lib.sh"
export QUORVANE_CDROM=demo
start_x
export HOME=$E2E_TMP/home
mkdir -p "$HOME"

socket=$E2E_TMP/pulse/native
mkdir -p "$E2E_TMP/pulse"
pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  -L "module-null-sink sink_name=qv_null" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" >"$E2E_TMP/pulse.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || fail "the sound server did not start: $(cat "$E2E_TMP/pulse.log")"
export PULSE_SERVER=unix:$socket

# stream_property KEY: the player's stream's property, as the sound settings show it.
stream_property() {
  pactl list sink-inputs | sed -n "s/^[[:space:]]*$1 = \"\\(.*\\)\"\$/\\1/p" | head -1
}
expect_property() {
  local got=""
  for _ in $(seq 100); do
    got=$(stream_property "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.1
  done
  fail "stream $1: got '$got', wanted '$2'"
}

start_player
expect_property application.name "Quorvane CD Player"
expect_property application.icon_name org.quorvane.cdplayer
expect_property application.id org.quorvane.cdplayer
expect_property media.role music
expect_property media.name "Track 1"
[ "$(pactl list short sink-inputs | wc -l)" = 1 ] || fail "more than one stream"
# The next track renames the stream.
xdotool mousemove --window "$PLAYER_WID" 313 57 click 1
expect_property media.name "Track 2"
stop_player
grep -qi 'ALSA lib\|pulse' "$E2E_TMP/player.log" && fail "library chatter on stderr"
grep -q 'no sound output' "$E2E_TMP/player.log" && fail "the player played silently"

# No server: ALSA's default (its null device here, standing in for a card).
export PULSE_SERVER=unix:$E2E_TMP/no-server
printf 'pcm.!default { type null }\n' >"$E2E_TMP/asound.conf"
ALSA_CONFIG_PATH=$E2E_TMP/asound.conf start_player
sleep 1
stop_player
if grep -qi 'sound\|ALSA' "$E2E_TMP/player.log"; then
  fail "stderr with ALSA to play on: $(cat "$E2E_TMP/player.log")"
fi

# Neither: silent play, one line of ours, nothing of the libraries'.
printf '\n' >"$E2E_TMP/asound.conf"
ALSA_CONFIG_PATH=$E2E_TMP/asound.conf start_player
sleep 1
stop_player
lines=$(grep -c 'sound' "$E2E_TMP/player.log" || true)
[ "$lines" = 1 ] || fail "$lines lines about the sound, wanted one"
grep -q '^quorvane-cdplayer: no sound output (no sound server: .*; ALSA default: .*); playing silently$' \
  "$E2E_TMP/player.log" || fail "the line about the sound: $(cat "$E2E_TMP/player.log")"
grep -qi 'ALSA lib' "$E2E_TMP/player.log" && fail "ALSA's own chatter on stderr"
echo "sound ok"
