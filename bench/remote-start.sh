#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long the command line takes, beside Audacious in the same run: --help
# with no display, a later start handing a file to the running player, and a
# remote command (--next against Audacious's -f). Each the median of RUNS
# starts, in milliseconds of wall clock. Needs Xvfb, dbus-run-session and
# audacious.
#   bash bench/remote-start.sh [PLAYER] [RUNS]
set -euo pipefail
if [ -z "${QV_PRIVATE_BUS:-}" ]; then
  QV_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/src/quorvane-cdplayer}
runs=${2:-20}
catalogue=$(dirname "$player")/tools/catalogue/quorvane-catalogue
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# median_ms COMMAND...: runs it RUNS times; the median wall time in ms.
median_ms() {
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)] / 1000}'
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
bash "$root/tests/support/set_setting.sh" "$catalogue" "Look Up Names" 0
export QUORVANE_CDROM=demo

# Two sheets (and a WAV for Audacious) of a few seconds of silence.
for n in a b; do
  head -c $((5 * 176400)) /dev/zero >"$work/$n.bin"
  printf 'FILE "%s.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' "$n" >"$work/$n.cue"
done
python3 -c "
import wave
w = wave.open('$work/peer.wav', 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b'\0' * 176400 * 5); w.close()"

# --help with no display at all.
help_ours=$(median_ms env -u DISPLAY "$player" --help)
help_peer=$(median_ms env -u DISPLAY audacious --help)

# The running players.
"$player" >"$work/player.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/quorvane-cdplayer.sock" ] && break; sleep 0.1; done
aud_home=$work/audacious
mkdir -p "$aud_home"
aud=(env HOME="$aud_home" XDG_CONFIG_HOME="$aud_home/.config" XDG_DATA_HOME="$aud_home/.local"
  SDL_AUDIODRIVER=dummy audacious)
"${aud[@]}" -H "$work/peer.wav" >"$work/audacious.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do "${aud[@]}" -p >/dev/null 2>&1 && break; sleep 0.1; done

open_ours=$(median_ms "$player" "$work/b.cue")
open_peer=$(median_ms "${aud[@]}" -E "$work/peer.wav")
next_ours=$(median_ms "$player" --next)
next_peer=$(median_ms "${aud[@]}" -f)

printf '%-40s %10s %10s\n' "median of $runs, ms" player audacious
printf '%-40s %10s %10s\n' "--help, no display" "$help_ours" "$help_peer"
printf '%-40s %10s %10s\n' "a file to the running one" "$open_ours" "$open_peer"
printf '%-40s %10s %10s\n' "next track (--next / -f)" "$next_ours" "$next_peer"
