#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-program figures of the player, side by side with other programs in
# one run, under a private Xvfb and session bus, with the null sink (no
# sound card):
#
#   1. CPU seconds per second of playback (and the X server's meanwhile) and
#      peak memory (VmHWM; for the player, what of it is its own and what the
#      pages of the files it maps), against `mpv --no-video --ao=null` and
#      `audacious -H` (SDL's dummy output, a private home) playing the same
#      sound as a WAV file, and against the floor program (peers_floor: a Qt
#      window that wakes at the meter's rate, alone, with one direct
#      xcb_put_image of a 128 x 16 rectangle per wake, or with that rectangle
#      through Qt's paint event);
#   2. start to the first painted frame, against a bare Qt window;
#   3. wake-ups a second while playing, paused and stopped with the panel
#      shown, playing with another window (xmessage) over all of the panel,
#      and playing and stopped hidden in the tray (trayer gives the Xvfb a
#      notification area), and the frames the panel paints a second;
#   4. under load (every core busy), the play position against real time and
#      the underruns the engine counted;
#   5. the same through a PulseAudio server of its own (null sink): the
#      player's Pulse stream, its position and underruns.
#
#   bench/run-peers.sh [BUILD_DIR]      (default: build-bench, RelWithDebInfo)
#
# Environment: PEERS_ONLY (some of the parts above, by name: cpu start
# states load pulse; default all of them), PEERS_SECONDS (each measured
# stretch, default 15),
# PEERS_ROUNDS (turns of the programs, default 3), PEERS_STARTS
# (start-ups timed for each program, default 15),
# PEERS_BEFORE=PLAYER another build of the player (an earlier commit), measured
# beside this one in 1 and 3, PEERS_KEEP=1 keeps the work directory.
# Every loop is bounded; every process started here is ended by its id.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-bench}
seconds=${PEERS_SECONDS:-15}
starts=${PEERS_STARTS:-15}
rounds=${PEERS_ROUNDS:-3}

# --- what is needed --------------------------------------------------------

bash scripts/install-deps --tests
peers=()
for p in mpv audacious; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || peers+=("$p")
done
if [ ${#peers[@]} -gt 0 ]; then
  echo "Installing: ${peers[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${peers[@]}"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quorvane-cdplayer quorvane-catalogue peers_tool peers_bare_window peers_floor \
  png_pixels >/dev/null
player=$root/$build/src/quorvane-cdplayer
before=${PEERS_BEFORE:-}
[ -z "$before" ] || [ -x "$before" ] || { echo "run-peers: $before is not a program" >&2; exit 1; }
tool=$root/$build/bench/peers_tool
bare=$root/$build/bench/peers_bare_window
floor=$root/$build/bench/peers_floor
probe=$root/$build/tests/e2e/png_pixels

# --- processes -------------------------------------------------------------

work=$(mktemp -d)
source "$root/bench/processes.sh"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "${PEERS_KEEP:-}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "run-peers: $*" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# A session bus of its own, as a desktop has: the player's media controls
# take part, and nothing asks the X server to start a bus.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/bus" ] && break
  sleep 0.1
done
[ -s "$work/bus" ] || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
# The figures are of playing, not of the online name lookups: they are off.
bash "$root/tests/support/set_setting.sh" "$root/$build/src/tools/catalogue/quorvane-catalogue" \
  "Look Up Names" 0 || fail "cannot switch the name lookups off"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QUORVANE_TRACE QUORVANE_REPORT

# A notification area, as a desktop has: the player hides there.
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
  >"$work/trayer.log" 2>&1 &
pids+=($!)
timeout 30 xdotool search --sync --name '^panel$' >/dev/null || fail "no notification area"

# Three minutes of sound in four tracks, as a disc image and as a WAV file.
mkdir -p "$work/disc"
"$tool" disc "$work/disc" 180 4
export QUORVANE_CDROM=$work/disc/peers.cue

# --- readings from /proc -----------------------------------------------------

# CPU nanoseconds of every thread of PID (schedstat's first field).
cpu_ns() {
  local total=0 ns _
  for f in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$f" 2>/dev/null && total=$((total + ns))
  done
  echo "$total"
}

# One line per thread: id, name, voluntary and involuntary context switches.
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v id="${t##*/}" -v name="$(cat "$t/comm" 2>/dev/null)" \
      '/^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2}
       END {gsub(/ /, "_", name); print id, name, v + 0, n + 0}' "$t/status" 2>/dev/null || true
  done | sort
}

hwm_kib() { awk '/^VmHWM/ {print $2}' /proc/"$1"/status; }

# What PID holds now, in KiB: its own memory (anonymous: heap, stacks, the
# libraries' written pages) and the pages of files it maps (the program and
# its libraries, shared with other processes that map them).
rss_split() { awk '/^RssAnon/ {a = $2} /^RssFile|^RssShmem/ {f += $2} END {print a + 0, f + 0}' /proc/"$1"/status; }

# The mappings of PID that hold the most, grouped by file, for the log.
mappings() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {n = ($6 == "" ? "[anonymous]" : $6)} /^Rss:/ {r[n] += $2}
       END {for (n in r) printf "%6d KiB %s\n", r[n], n}' /proc/"$1"/smaps 2>/dev/null |
    sort -rn | head -12 | sed 's/^/    /'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2f" : "-"), a / b}'; }

# measure PID SECONDS: CPU seconds per second, wake-ups per second (the
# voluntary switches of the threads alive at both ends) and the X server's
# CPU seconds per second over SECONDS; the threads' own figures go to the log.
measure() {
  local pid=$1 span=$2 c0 c1 s0 s1 t0 t1 x0 x1
  t0=$("$tool" now)
  c0=$(cpu_ns "$pid")
  x0=$(cpu_ns "$xvfb")
  s0=$(switches "$pid")
  sleep "$span"
  t1=$("$tool" now)
  c1=$(cpu_ns "$pid")
  x1=$(cpu_ns "$xvfb")
  s1=$(switches "$pid")
  join <(echo "$s0") <(echo "$s1") |
    awk -v d="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" \
      '{printf "    thread %-7s %-16s %6.1f wake-ups/s %5.1f preempted/s\n", $1, $2, ($6 - $3) / d, ($7 - $4) / d}' >&2
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v x0="$x0" -v x1="$x1" \
    -v w="$(join <(echo "$s0") <(echo "$s1") | awk '{s += $6 - $3} END {print s + 0}')" \
    'BEGIN {d = t1 - t0; printf "%.5f %.1f %.5f\n", (c1 - c0) / 1e9 / d, w / d, (x1 - x0) / 1e9 / d}'
}

# wait_line FILE PATTERN: the first line of FILE matching PATTERN, waiting up
# to ten seconds for it.
wait_line() {
  local line
  for _ in $(seq 200); do
    line=$(grep -m1 "$2" "$1" 2>/dev/null || true)
    [ -n "$line" ] && echo "$line" && return 0
    sleep 0.05
  done
  return 1
}

# start_player LOG [ENV...]: starts the player (PLAYER_BIN, else this build's)
# with the first-frame trace and waits for its first frame; sets PLAYER.
start_player() {
  local log=$1
  shift
  env QUORVANE_TRACE="${PLAYER_TRACE:-first-frame}" "$@" "$tool" exec "${PLAYER_BIN:-$player}" \
    >"$log" 2>&1 &
  PLAYER=$!
  pids+=("$PLAYER")
  wait_line "$log" '^first-frame ' >/dev/null || fail "the player painted nothing; see $log"
}

# Seconds from the exec to the first frame, from a log with both stamps.
first_frame_delay() {
  awk '/^start / {s = $2} /^first-frame / {f = $2} END {if (s && f) printf "%.4f\n", f - s}' "$1"
}


median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

table=()
row() { table+=("$(printf '| %s | %s | %s | %s |' "$@")"); }

# wants PART: whether PEERS_ONLY leaves PART in the run.
wants() { [ -z "${PEERS_ONLY:-}" ] || [[ " $PEERS_ONLY " == *" $1 "* ]]; }
than_before() { [ -n "$before" ] && echo " (before: $1)" || true; }
declare -A cpu wake hwm xcpu

# --- 1. CPU and memory while playing ----------------------------------------

if wants cpu; then

# Audacious in a home of its own: its first start writes the plugin list, in
# which every output but SDL's is then switched off; SDL plays to its dummy
# device.
aud_home=$work/audacious
mkdir -p "$aud_home"
aud_env=(HOME="$aud_home" XDG_CONFIG_HOME="$aud_home/.config" XDG_DATA_HOME="$aud_home/.local"
  SDL_AUDIODRIVER=dummy)
env "${aud_env[@]}" audacious -H >"$work/audacious.first.log" 2>&1 &
pid=$!
pids+=("$pid")
registry=$aud_home/.config/audacious/plugin-registry
for _ in $(seq 100); do
  [ -s "$registry" ] && break
  sleep 0.1
done
finish "$pid"
[ -s "$registry" ] || fail "audacious wrote no plugin list; see $work/audacious.first.log"
awk '/^[a-z]+ \// {type = $1; path = $2}
     /^enabled / && type == "output" {print "enabled " (path ~ /sdlout/ ? 1 : 0); next}
     {print}' "$registry" >"$registry.new"
mv "$registry.new" "$registry"

# start_program NAME LOG: starts one of the programs measured; sets STARTED.
start_program() {
  case $1 in
    player) start_player "$2"; STARTED=$PLAYER ;;
    before) PLAYER_BIN=$before start_player "$2"; STARTED=$PLAYER ;;
    mpv)
      mpv --no-config --no-video --ao=null --really-quiet "$work/disc/peers.wav" >"$2" 2>&1 &
      STARTED=$!
      pids+=("$STARTED")
      ;;
    audacious)
      env "${aud_env[@]}" audacious -H "$work/disc/peers.wav" >"$2" 2>&1 &
      STARTED=$!
      pids+=("$STARTED")
      ;;
    floor | floor-put | floor-qt)
      "$floor" "${1#floor-}" >"$2" 2>&1 &
      STARTED=$!
      pids+=("$STARTED")
      ;;
  esac
}

programs=(player)
[ -n "$before" ] && programs+=(before)
programs+=(mpv audacious floor floor-put floor-qt)

# Rounds take turns, so that whatever else the machine is doing weighs on
# every program alike; the medians are compared.
echo "== CPU per second of playback and peak memory ($rounds rounds of ${seconds} s, after 2 s)" >&2
for name in "${programs[@]}"; do : >"$work/$name.cpu"; done
for i in $(seq "$rounds"); do
  for name in "${programs[@]}"; do
    start_program "$name" "$work/$name.$i.log"
    sleep 2
    kill -0 "$STARTED" 2>/dev/null || fail "$name ended early; see $work/$name.$i.log"
    echo "  $name, round $i:" >&2
    read -r cpu wake xcpu < <(measure "$STARTED" "$seconds")
    echo "$cpu $wake $(hwm_kib "$STARTED") $xcpu $(rss_split "$STARTED")" >>"$work/$name.cpu"
    [ "$name" != player ] || [ "$i" != "$rounds" ] || { echo "    the player's largest mappings:" >&2; mappings "$STARTED" >&2; }
    finish "$STARTED"
  done
done
column_median() { awk -v c="$1" '{print $c}' "$2" | median; }
column_max() { awk -v c="$1" '$c > m {m = $c} END {print m + 0}' "$2"; }
for name in "${programs[@]}"; do
  cpu[$name]=$(column_median 1 "$work/$name.cpu")
  wake[$name]=$(column_median 2 "$work/$name.cpu")
  hwm[$name]=$(column_max 3 "$work/$name.cpu")
  xcpu[$name]=$(column_median 4 "$work/$name.cpu")
  echo "  $name CPU s/s: $(awk '{printf "%s ", $1}' "$work/$name.cpu")" >&2
done
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

row "CPU s per s of playback, panel shown (median)" \
  "${cpu[player]}$(than_before "${cpu[before]:-}")" \
  "mpv ${cpu[mpv]}, audacious -H ${cpu[audacious]}, floor ${cpu[floor]}, floor + put ${cpu[floor-put]}" \
  "$(ratio "${cpu[player]}" "${cpu[mpv]}") x mpv (target <= 0.25 x), $(ratio "${cpu[player]}" "${cpu[floor-put]}") x floor + put (target <= 1.0 x)"
row "X server CPU s per s meanwhile (median)" \
  "${xcpu[player]}$(than_before "${xcpu[before]:-}")" \
  "floor + put ${xcpu[floor-put]}, floor through Qt ${xcpu[floor-qt]}" \
  "$(ratio "${xcpu[player]}" "${xcpu[floor-qt]}") x the same frames through Qt (target <= 1.0 x)"
row "wake-ups per s of playback, panel shown (median)" \
  "${wake[player]}$(than_before "${wake[before]:-}")" \
  "mpv ${wake[mpv]}, audacious -H ${wake[audacious]}, floor ${wake[floor]}" ""
row "peak memory (VmHWM, highest), MiB" "$(mib "${hwm[player]}")$(than_before "$(mib "${hwm[before]:-0}")")" \
  "mpv $(mib "${hwm[mpv]}"), audacious -H $(mib "${hwm[audacious]}")" \
  "$(ratio "${hwm[player]}" "${hwm[mpv]}") x mpv (target <= 30 MiB)"
# The player's round of the highest peak: what of it is its own.
split_cell() {
  awk '$3 > m {m = $3; a = $5; f = $6} END {printf "%.1f / %.1f", a / 1024, f / 1024}' "$work/$1.cpu"
}
row "of that peak: own memory (anonymous) / pages of the program and its libraries, MiB" \
  "$(split_cell player)$([ -n "$before" ] && echo " (before: $(split_cell before))")" "" ""
fi

# --- 2. start to the first painted frame ------------------------------------

# step_delays LOG: "STEP SECONDS" for each step a start stamped
# (QUORVANE_TRACE=startup), from the exec to the first frame.
step_delays() {
  awk '/^start / {p = $2} /^startup / && !done {print $2, $3 - p; p = $3}
       /^first-frame / && !done {print "frame", $2 - p; done = 1}' "$1"
}
# step_medians LOG...: each step's median over the logs, in ms, in order.
step_medians() {
  local f s
  for f; do step_delays "$f"; done >"$work/steps"
  for s in $(awk '!seen[$1]++ {print $1}' "$work/steps"); do
    printf '%s %s, ' "$s" "$(awk -v s="$s" '$1 == s {print $2}' "$work/steps" | median |
      awk '{printf "%.1f", $1 * 1000}')"
  done | sed 's/, $//'
}

if wants start; then
echo "== start to first frame (median of $starts starts each)" >&2
: >"$work/bare.delays"
: >"$work/ours.delays"
: >"$work/before.delays"
for i in $(seq "$starts"); do
  env QUORVANE_TRACE=first-frame,startup "$tool" exec "$bare" >"$work/bare.$i.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  timeout 20 tail --pid="$pid" -f /dev/null || true
  finish "$pid"
  first_frame_delay "$work/bare.$i.log" >>"$work/bare.delays"

  PLAYER_TRACE=first-frame,startup start_player "$work/start.$i.log"
  finish "$PLAYER"
  first_frame_delay "$work/start.$i.log" >>"$work/ours.delays"

  if [ -n "$before" ]; then
    PLAYER_BIN=$before start_player "$work/start-before.$i.log"
    finish "$PLAYER"
    first_frame_delay "$work/start-before.$i.log" >>"$work/before.delays"
  fi
done
[ "$(wc -l <"$work/ours.delays")" -eq "$starts" ] || fail "a start-up was not timed"
[ "$(wc -l <"$work/bare.delays")" -eq "$starts" ] || fail "a bare window was not timed"
our_start=$(median <"$work/ours.delays")
bare_start=$(median <"$work/bare.delays")
echo "  player: $(tr '\n' ' ' <"$work/ours.delays")" >&2
echo "  bare:   $(tr '\n' ' ' <"$work/bare.delays")" >&2
ms() { awk -v s="$1" 'BEGIN {printf "%.1f", s * 1000}'; }
before_start=
[ -z "$before" ] || before_start=$(median <"$work/before.delays")
row "start to first frame, known disc, ms (median)" \
  "$(ms "$our_start")$(than_before "$([ -n "$before" ] && ms "$before_start")")" \
  "bare Qt window $(ms "$bare_start")" \
  "$(ratio "$our_start" "$bare_start") x (target <= 1.2 x)"
ours_logs=() bare_logs=()
for i in $(seq "$starts"); do
  ours_logs+=("$work/start.$i.log")
  bare_logs+=("$work/bare.$i.log")
done
row "the start step by step, ms (medians; each step from the one before)" \
  "$(step_medians "${ours_logs[@]}")" "bare Qt window: $(step_medians "${bare_logs[@]}")" ""
fi

# --- 3. wake-ups while playing, paused and stopped, shown and hidden -------

# press KEY: a key of the panel's (space plays and pauses, s stops, m hides
# to the tray); the pointer stays off the panel, so that no button shows its
# hover face.
press() { xdotool key --window "$wid" "$1"; }

# shows "X,Y=#rrggbb ...": waits (bounded) until the panel shows every pixel.
shows() {
  local points=() colours=() want got p
  for p in $1; do
    points+=("${p%%=*}")
    colours+=("${p#*=}")
  done
  want=$(printf '%s\n' "${colours[@]}")
  for _ in $(seq 50); do
    import -window "$wid" "$work/panel.png"
    got=$("$probe" "$work/panel.png" "${points[@]}")
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  return 1
}

# panel_window: the panel's window, once it is shown (the tray icon's window
# in the notification area has the program's name too).
panel_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Quorvane CD Player$' 2>/dev/null); do
      xdotool getwindowgeometry "$id" | grep -q 'Geometry: 350x69$' && echo "$id" && return 0
    done
    sleep 0.1
  done
  return 1
}

# hidden: waits (bounded) until the panel's window is not shown.
hidden() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Quorvane CD Player$' 2>/dev/null | grep -qx "$wid" || return 0
    sleep 0.1
  done
  return 1
}

# cover: maps a window of the bench's own over all of the panel (and more),
# and waits (bounded) for it; sets COVER.
cover() {
  local x y
  read -r x y < <(xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  [ -n "${y:-}" ] || return 1
  xmessage -geometry 400x100+$((x - 20))+$((y - 10)) cover >/dev/null 2>&1 &
  COVER=$!
  pids+=("$COVER")
  timeout 20 xdotool search --sync --onlyvisible --name '^xmessage$' >/dev/null
}

# frames LOG SECONDS: the frames a second the panel painted over SECONDS.
frames() {
  local n0 n1
  n0=$(grep -c '^frame$' "$1" || true)
  sleep "$2"
  n1=$(grep -c '^frame$' "$1" || true)
  awk -v a="$n0" -v b="$n1" -v s="$2" 'BEGIN {printf "%.1f", (b - a) / s}'
}

# states NAME: the player of NAME (player or before) through the states;
# their figures go to STATE[NAME.state] as "CPU WAKES".
declare -A STATE FRAMES
# missed WHY: a state round that could not go on; the player is ended.
missed() {
  echo "run-peers: $*" >&2
  finish "$PLAYER"
}
lit=#ffffff
# take NAME STATE WORDS: measures the player in STATE (WORDS for the log).
take() {
  local c w
  echo "  $1, $3:" >&2
  read -r c w _ < <(measure "$PLAYER" "$seconds")
  STATE[$1.$2]="$c $w"
}
states() {
  local name=$1 log=$work/wake.$1.log
  # Settings of its own: nothing one run left behind (a window place, a
  # hidden panel) changes the next.
  mkdir -p -m 700 "$work/config.$name"
  XDG_CONFIG_HOME="$work/config.$name" bash "$root/tests/support/set_setting.sh" \
    "$root/$build/src/tools/catalogue/quorvane-catalogue" "Look Up Names" 0 ||
    fail "cannot switch the name lookups off for $name"
  if [ "$name" = before ]; then
    PLAYER_BIN=$before start_player "$log" XDG_CONFIG_HOME="$work/config.$name"
  else
    PLAYER_TRACE=first-frame,frames start_player "$log" XDG_CONFIG_HOME="$work/config.$name"
  fi
  wid=$(panel_window) || fail "no player window"
  # Playing: the play button shows its pause bars.
  shows "261,56=$lit 263,56=#000000" || { missed "$name is not playing"; return 1; }
  sleep 1
  take "$name" playing "playing"
  [ "$name" = before ] || FRAMES[playing]=$(frames "$log" 5)
  # Playing under another window that covers all of the panel.
  cover || { missed "no window could cover $name"; return 1; }
  sleep 1
  take "$name" covered "playing, wholly covered"
  [ "$name" = before ] || FRAMES[covered]=$(frames "$log" 5)
  finish "$COVER"
  press space
  # Paused: the play button shows its triangle, the stop button its square.
  shows "263,56=$lit 336,57=$lit" || { missed "$name did not pause"; return 1; }
  sleep 1
  take "$name" paused "paused"
  press s
  # Stopped: the stop button shows eject, the time reads 00:00.
  shows "336,57=#000000 263,56=$lit 152,52=$lit 152,56=#000000" || { missed "$name did not stop"; return 1; }
  sleep 1
  take "$name" stopped "stopped"
  # Playing again, then hidden in the tray with the M key.
  press space
  shows "261,56=$lit 263,56=#000000" || { missed "$name did not play again"; return 1; }
  press m
  hidden || { missed "$name did not hide in the tray"; return 1; }
  sleep 1
  take "$name" tray-playing "playing in the tray"
  [ "$name" = before ] || FRAMES[tray]=$(frames "$log" 5)
  # Stopped from the desktop's media controls, still in the tray.
  playerctl -p quorvane_cdplayer stop || { missed "playerctl could not stop $name"; return 1; }
  for _ in $(seq 50); do
    [ "$(playerctl -p quorvane_cdplayer status 2>/dev/null)" = Stopped ] && break
    sleep 0.1
  done
  sleep 1
  take "$name" tray-stopped "stopped in the tray"
  finish "$PLAYER"
}

if wants states; then
echo "== wake-ups per second (${seconds} s each)" >&2
xdotool mousemove 1000 700
states player || fail "the player's states could not be measured; see $work/wake.player.log"
if [ -n "$before" ]; then states before || echo "run-peers: the earlier build's states are partly measured" >&2; fi
state_cell() {
  local c w
  read -r c w <<<"${STATE[player.$1]}"
  printf '%s (CPU %s s/s)' "$w" "$c"
  if [ -n "$before" ]; then
    read -r c w <<<"${STATE[before.$1]:--}"
    printf '; before: %s (CPU %s s/s)' "$w" "${c:--}"
  fi
}
tray_cpu=$(awk '{print $1}' <<<"${STATE[player.tray-playing]}")
row "wake-ups per s, playing, panel shown" "$(state_cell playing)" "mpv ${wake[mpv]:-}" ""
row "wake-ups per s, paused, panel shown" "$(state_cell paused)" "" ""
row "wake-ups per s, stopped, panel shown" "$(state_cell stopped)" "" "target <= 5"
row "wake-ups per s, playing, hidden in the tray" "$(state_cell tray-playing)" \
  "audacious -H CPU ${cpu[audacious]:-} s/s" \
  "$(ratio "$tray_cpu" "${cpu[audacious]:-0}") x audacious -H CPU (target <= 0.5 x); target <= 5 wake-ups"
row "wake-ups per s, stopped, hidden in the tray" "$(state_cell tray-stopped)" "" "target <= 3"
covered_cpu=$(awk '{print $1}' <<<"${STATE[player.covered]}")
row "wake-ups per s, playing, panel wholly covered by another window" "$(state_cell covered)" \
  "in the tray $(awk '{print $2}' <<<"${STATE[player.tray-playing]}") (CPU $tray_cpu s/s)" \
  "$(ratio "$covered_cpu" "$tray_cpu") x the tray's CPU, $(ratio "$covered_cpu" "${cpu[audacious]:-0}") x audacious -H CPU (as in the tray: target <= 0.5 x, <= 5 wake-ups)"
row "frames painted per s, playing: shown / in the tray" "${FRAMES[playing]} / ${FRAMES[tray]}" \
  "a meter buffer every 45.9 ms: 21.8" ""
row "frames painted per s, playing, wholly covered" "${FRAMES[covered]}" "in the tray ${FRAMES[tray]}" ""
fi

# --- 4. under load ----------------------------------------------------------

cores=$(nproc)

# under_load NAME LABEL SLACK [VAR=VALUE...]: one spinning process per core,
# the player plays for the stretch with the environment given and is asked
# to close; a row of its position against the wall clock and its underruns.
# The play starts before the first frame and ends when the player has been
# asked to close: the position must fall between the time from the first
# frame to the request (less SLACK seconds) and the time from the start to
# the end of the process (plus a tenth).
under_load() {
  local name=$1 label=$2 slack=$3 spinners=() started ended gone position underruns first behind
  shift 3
  echo "== $label: $cores spinning processes, ${seconds} s of playing" >&2
  for _ in $(seq "$cores"); do
    "$tool" spin $((seconds + 30)) &
    spinners+=($!)
    pids+=($!)
  done
  started=$("$tool" now)
  start_player "$work/$name.log" QUORVANE_REPORT="$work/$name.report" "$@"
  sleep "$seconds"
  ended=$("$tool" now)
  finish "$PLAYER"
  gone=$("$tool" now)
  for pid in "${spinners[@]}"; do finish "$pid"; done
  [ -s "$work/$name.report" ] || fail "the player wrote no report"
  sed 's/^/  report: /' "$work/$name.report" >&2
  position=$(awk '$1 == "position" {print $2}' "$work/$name.report")
  underruns=$(awk '$1 == "underruns" {print $2}' "$work/$name.report")
  first=$(awk '/^first-frame / {print $2}' "$work/$name.log")
  behind=$(awk -v p="$position" -v s="$started" -v f="$first" -v e="$ended" -v g="$gone" -v k="$slack" \
    'BEGIN {lo = e - f - k; hi = g - s + 0.1; if (p < lo) printf "%.3f", p - lo; else if (p > hi) printf "+%.3f", p - hi; else print "0"}')
  row "$label: position after ${seconds} s, s" "$position" \
    "wall clock $(awk -v f="$first" -v e="$ended" 'BEGIN {printf "%.3f", e - f}') from first frame to close" \
    "$([ "$behind" = 0 ] && echo "within the bounds" || echo "outside the bounds by $behind s"); underruns $underruns (target 0)"
}

wants load && under_load load "under load" 0.1

# --- 5. under load, through a sound server ---------------------------------

# The same run with a PulseAudio of our own (a null sink, which plays at the
# speed of a card), so that the player plays through its Pulse stream. The
# position is what the server has played, behind what was written by the
# stream's latency: the lower bound allows 0.3 s. (PulseAudio's null sink
# sleeps out the block it was rendering, up to 2 s, before it takes a new
# stream's latency, so the first frames may wait that long: the position
# can start late by as much, a trait of the stand-in sink, not of a card's.)
if wants pulse && command -v pulseaudio >/dev/null; then
  mkdir -p "$work/pulse"
  HOME=$work/pulse pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes -L "module-null-sink sink_name=qv_null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    >"$work/pulse.log" 2>&1 &
  pulse=$!
  pids+=($pulse)
  for _ in $(seq 100); do
    [ -S "$work/pulse/native" ] && break
    sleep 0.1
  done
  [ -S "$work/pulse/native" ] || fail "the sound server did not start; see $work/pulse.log"
  under_load pulse-load "under load through PulseAudio" 0.3 PULSE_SERVER="unix:$work/pulse/native"
  finish "$pulse"
  if grep -q 'no sound output' "$work/pulse-load.log"; then fail "the player did not reach the server"; fi
fi

# --- the table --------------------------------------------------------------

echo
echo "| figure | player | against | ratio, target |"
echo "|---|---|---|---|"
printf '%s\n' "${table[@]}"
