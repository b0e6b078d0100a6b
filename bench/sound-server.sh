#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player on a real sound server of its own, PulseAudio and PipeWire
# (pipewire, wireplumber, pipewire-pulse), each with a null sink, under a
# private Xvfb, runtime folder and session bus:
#
#   1. the server's connections from the player while it plays (the stream
#      and the volume bar together);
#   2. CPU seconds per second of the player and of the server while it plays
#      a disc image, beside mpv --ao=pulse playing the same sound as a WAV
#      file, in the same run;
#   3. peak memory (VmHWM) of the player playing through the server;
#   4. start to the first painted frame with the server running, against the
#      same without any server;
#   5. the server killed while the player plays and started again: seconds
#      from the server taking connections to the player's stream on it, and
#      to sound on its monitor (a recording started then, read as it grows).
#
#   bench/sound-server.sh [BUILD_DIR]     (default: build-bench, RelWithDebInfo)
#
# Environment: SOUND_SECONDS (each measured stretch, default 10),
# SOUND_ROUNDS (rounds of 2 and 5, default 3), SOUND_STARTS (start-ups timed
# each way, default 10), SOUND_KINDS (default "pulseaudio pipewire"),
# SOUND_BEFORE=PLAYER another build of the player (an earlier commit), whose
# peak memory is measured in the same rounds, SOUND_MAPS=DIR writes each
# player's resident KiB per mapped file at its peak there
# (KIND.player.ROUND, KIND.before.ROUND).
# Every loop is bounded; every process started here is ended by its id.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-bench}
seconds=${SOUND_SECONDS:-10}
rounds=${SOUND_ROUNDS:-3}
starts=${SOUND_STARTS:-10}
kinds=${SOUND_KINDS:-pulseaudio pipewire}
before=${SOUND_BEFORE:-}
[ -z "$before" ] || [ -x "$before" ] || { echo "sound-server: $before is not a program" >&2; exit 1; }
maps=${SOUND_MAPS:-}
[ -z "$maps" ] || mkdir -p "$maps"

bash scripts/install-deps --tests
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quorvane-cdplayer quorvane-catalogue peers_tool >/dev/null
player=$root/$build/src/quorvane-cdplayer
tool=$root/$build/bench/peers_tool

work=$(mktemp -d)
source "$root/bench/processes.sh"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "sound-server: $*" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 5 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
export HOME=$work/home
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$HOME"
dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for 5 test -S "$XDG_RUNTIME_DIR/bus" || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
unset PULSE_SERVER PULSE_RUNTIME_PATH QT_QPA_PLATFORM QUORVANE_TRACE QUORVANE_REPORT
bash "$root/tests/support/set_setting.sh" "$root/$build/src/tools/catalogue/quorvane-catalogue" \
  "Look Up Names" 0 || fail "cannot switch the name lookups off"
mkdir -p "$work/disc"
"$tool" disc "$work/disc" 180 4
export QUORVANE_CDROM=$work/disc/peers.cue

cpu_ns() {
  local total=0 ns _
  for f in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$f" 2>/dev/null && total=$((total + ns))
  done
  echo "$total"
}
# cpu_of SECONDS PID...: CPU seconds per second of each PID over SECONDS.
cpu_of() {
  local span=$1 t0 t1 p
  shift
  local -a c0=()
  t0=$("$tool" now)
  for p in "$@"; do c0+=("$(cpu_ns "$p")"); done
  sleep "$span"
  t1=$("$tool" now)
  local i=0
  for p in "$@"; do
    awk -v a="${c0[$i]}" -v b="$(cpu_ns "$p")" -v t0="$t0" -v t1="$t1" \
      'BEGIN {printf "%.5f ", (b - a) / 1e9 / (t1 - t0)}'
    i=$((i + 1))
  done
  echo
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
spread() { sort -n | awk '{v[NR] = $1} END {printf "%s (%s-%s)", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR]}'; }

# start_server KIND: the pulse server (for PipeWire, its pulse server beside
# the pipewire and wireplumber that start_pipewire started) with qv_null as
# its default sink; sets SERVER.
start_server() {
  mkdir -p "$XDG_RUNTIME_DIR/pulse"
  if [ "$1" = pulseaudio ]; then
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
      -L "module-null-sink sink_name=qv_null" \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
      >>"$work/server.log" 2>&1 &
  else
    pipewire-pulse >>"$work/server.log" 2>&1 &
  fi
  SERVER=$!
  pids+=("$SERVER")
  wait_for 10 pactl info || fail "the $1 server did not start; see $work/server.log"
  [ "$1" = pulseaudio ] || pactl load-module module-null-sink sink_name=qv_null >/dev/null
  pactl set-default-sink qv_null
}
kill_server() {
  kill -KILL "$SERVER"
  wait "$SERVER" 2>/dev/null || true
  forget "$SERVER"
}
start_pipewire() {
  pipewire >"$work/pipewire.log" 2>&1 &
  PIPEWIRE=$!
  pids+=("$PIPEWIRE")
  wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "pipewire did not start"
  wireplumber >"$work/wireplumber.log" 2>&1 &
  WIREPLUMBER=$!
  pids+=("$WIREPLUMBER")
}
# start_player LOG [PROGRAM]: the player (or PROGRAM) with the first-frame
# trace; sets PLAYER.
start_player() {
  env QUORVANE_TRACE=first-frame "$tool" exec "${2:-$player}" >"$1" 2>&1 &
  PLAYER=$!
  pids+=("$PLAYER")
  wait_for 10 grep -q '^first-frame ' "$1" || fail "the player painted nothing; see $1"
}
first_frame_ms() {
  awk '/^start / {s = $2} /^first-frame / {f = $2} END {if (s && f) printf "%.1f\n", (f - s) * 1000}' "$1"
}
hwm_mib() { awk '/^VmHWM/ {printf "%.1f\n", $2 / 1024}' /proc/"$1"/status; }
# keep_maps PID NAME: PID's resident KiB per mapped file into SOUND_MAPS.
keep_maps() {
  [ -n "$maps" ] || return 0
  awk '/^[0-9a-f]+-[0-9a-f]+ / {n = ($6 == "" ? "[anonymous]" : $6)} /^Rss:/ {r[n] += $2}
       END {for (n in r) printf "%d %s\n", r[n], n}' /proc/"$1"/smaps | sort -rn >"$maps/$2"
}
players_stream() { pactl list sink-inputs | grep -q 'application.name = "Quorvane CD Player"'; }
# sound_after START: seconds from START (peers_tool now) until a recording
# of the monitor, started at once, holds more than silence.
sound_after() {
  local rec=$work/monitor.raw
  parec --latency-msec=20 -d qv_null.monitor --raw --format=s16le --channels=2 --rate=44100 \
    >"$rec" 2>/dev/null &
  local recorder=$!
  for _ in $(seq 400); do
    if tail -c 8820 "$rec" | od -An -v -td2 -w2 | awk '$1 > 2 || $1 < -2 {f = 1} END {exit !f}'; then
      awk -v a="$1" -v b="$("$tool" now)" 'BEGIN {printf "%.2f\n", b - a}'
      kill "$recorder"
      wait "$recorder" 2>/dev/null || true
      return 0
    fi
    sleep 0.025
  done
  kill "$recorder"
  fail "no sound on the monitor; see $work/*.log"
}

rows=()
for kind in $kinds; do
  echo "== $kind" >&2
  [ "$kind" = pulseaudio ] || start_pipewire
  # 4. First frames without a server, then with it.
  without=() with=()
  for _ in $(seq "$starts"); do
    start_player "$work/start.log"
    without+=("$(first_frame_ms "$work/start.log")")
    finish "$PLAYER"
  done
  start_server "$kind"
  for _ in $(seq "$starts"); do
    start_player "$work/start.log"
    with+=("$(first_frame_ms "$work/start.log")")
    finish "$PLAYER"
  done
  ff_without=$(printf '%s\n' "${without[@]}" | median)
  ff_with=$(printf '%s\n' "${with[@]}" | median)

  # 1-3. Playing through the server.
  player_cpu=() server_cpu=() mpv_cpu=() mpv_server_cpu=() hwm=() hwm_before=() connections=() back=()
  stream_back=()
  for round in $(seq "$rounds"); do
    start_player "$work/play.log"
    wait_for 10 players_stream || fail "no stream of the player; see $work/play.log"
    sleep 2  # past the start: the volume bar has read the server's level
    connections+=("$(pactl list clients | grep -c 'application.name = "Quorvane CD Player"')")
    read -r pc sc < <(cpu_of "$seconds" "$PLAYER" "$SERVER")
    player_cpu+=("$pc")
    server_cpu+=("$sc")
    hwm+=("$(hwm_mib "$PLAYER")")
    keep_maps "$PLAYER" "$kind.player.$round"
    # 5. The server killed and back, the player playing on.
    kill_server
    wait_for 10 grep -q 'failed while playing' "$work/play.log" || fail "no failure told"
    start_server "$kind"
    returned=$("$tool" now)
    wait_for 10 players_stream || fail "the player did not come back; see $work/play.log"
    stream_back+=("$(awk -v a="$returned" -v b="$("$tool" now)" 'BEGIN {printf "%.2f\n", b - a}')")
    back+=("$(sound_after "$returned")")
    finish "$PLAYER"

    if [ -n "$before" ]; then
      # The earlier build over the same stretch, for its peak.
      start_player "$work/before.log" "$before"
      wait_for 10 players_stream || fail "no stream of the earlier build; see $work/before.log"
      sleep $((2 + seconds))
      hwm_before+=("$(hwm_mib "$PLAYER")")
      keep_maps "$PLAYER" "$kind.before.$round"
      finish "$PLAYER"
    fi

    mpv --no-config --no-video --ao=pulse --really-quiet "$work/disc/peers.wav" \
      >"$work/mpv.log" 2>&1 &
    mpv=$!
    pids+=("$mpv")
    wait_for 10 pactl list short sink-inputs | grep -q . || true
    sleep 2
    read -r mc msc < <(cpu_of "$seconds" "$mpv" "$SERVER")
    mpv_cpu+=("$mc")
    mpv_server_cpu+=("$msc")
    finish "$mpv"
  done
  kill_server
  if [ "$kind" != pulseaudio ]; then
    finish "$WIREPLUMBER"
    finish "$PIPEWIRE"
  fi
  pm=$(printf '%s\n' "${player_cpu[@]}" | median)
  mm=$(printf '%s\n' "${mpv_cpu[@]}" | median)
  rows+=("| $kind: sound server connections of the player while playing | $(printf '%s\n' "${connections[@]}" | sort -u | tr '\n' ' ')| | 1 |")
  rows+=("| $kind: CPU s per s while playing, player / server | $pm / $(printf '%s\n' "${server_cpu[@]}" | median) | mpv --ao=pulse $mm / server $(printf '%s\n' "${mpv_server_cpu[@]}" | median) ($(awk -v a="$pm" -v b="$mm" 'BEGIN {printf "%.2f", a / b}') x mpv) | |")
  was=
  [ -z "$before" ] || was=" (before: $(printf '%s\n' "${hwm_before[@]}" | spread))"
  rows+=("| $kind: peak memory playing through the server | $(printf '%s\n' "${hwm[@]}" | spread) MiB$was | | at most 30 MiB |")
  rows+=("| $kind: first frame with the server running / without | $ff_with / $ff_without ms ($(awk -v a="$ff_with" -v b="$ff_without" 'BEGIN {printf "%.2f", a / b}') x) | | at most 1.05 x |")
  rows+=("| $kind: from the server's return to the player's stream on it / to sound on its monitor, playing on | $(printf '%s\n' "${stream_back[@]}" | spread) / $(printf '%s\n' "${back[@]}" | spread) s | | at once |")
done

echo "| what | player | beside | target |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
