#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The ways a disc comes in from outside, whole-program: the command line
# (--help and --version with no display, sheets as arguments, the remote
# commands), a second start handing its request to the running player, odd
# requests on the instance socket, the image kept across a restart, and the
# media controls' OpenUri through playerctl. The panel's state is read with
# playerctl on a private session bus, the strip's texts from the trace.
PLAYER=$1 PROBE=$2 ARTEFACTS=$3
for tool in playerctl dbus-run-session python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages playerctl, dbus and python3)"
    exit 77
  fi
done
if [ -z "${QV_PRIVATE_BUS:-}" ]; then
  QV_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

pc() { playerctl --player=quorvane_cdplayer "$@" 2>&1; }

# --- before any display or store --------------------------------------------
untouched=$E2E_TMP/untouched
for opt in --help -h --version; do
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$untouched" XDG_RUNTIME_DIR="$untouched" \
    "$PLAYER" "$opt" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
  [ "$code" = 0 ] || fail "$opt exited with $code: $(cat "$E2E_TMP/err")"
  [ ! -s "$E2E_TMP/err" ] || fail "$opt wrote to stderr: $(cat "$E2E_TMP/err")"
  [ ! -e "$untouched" ] || fail "$opt made $untouched"
done
env -u DISPLAY "$PLAYER" --help | head -1 | grep -qx 'Usage: quorvane-cdplayer \[options\] \[disc...\]' ||
  fail "--help's first line"
[ "$(env -u DISPLAY "$PLAYER" --version)" = "quorvane-cdplayer $(sed -n 's/^quorvane-cdplayer (\([^)]*\)).*/\1/p' \
  "$(dirname "$0")/../../packaging/debian/changelog" | head -1)" ] || fail "--version"

# one_line CODE WHAT ARGS...: the start ends with CODE and one line on stderr.
one_line() {
  local want=$1 what=$2 code=0
  shift 2
  env -u DISPLAY XDG_CONFIG_HOME="$untouched" XDG_RUNTIME_DIR="$E2E_TMP/norun" \
    "$PLAYER" "$@" >/dev/null 2>"$E2E_TMP/err" || code=$?
  [ "$code" = "$want" ] || fail "$what: exit $code"
  # Besides the line on the unusable runtime folder, which names the
  # instance guard's fallback folder instead.
  [ "$(grep -vc '; using .* instead$' "$E2E_TMP/err")" = 1 ] || fail "$what: $(cat "$E2E_TMP/err")"
}
one_line 1 "an unknown option" --bogus
one_line 1 "two commands" --next --stop
one_line 1 "a command with a disc" --next /tmp/x.cue
for cmd in --play-pause --pause --stop --next --previous --eject; do
  one_line 1 "$cmd without a player" "$cmd"
  grep -q 'no player is running' "$E2E_TMP/err" || fail "$cmd without a player: $(cat "$E2E_TMP/err")"
done
[ ! -e "$untouched" ] || fail "a refused start made $untouched"

# --- discs ----------------------------------------------------------------------
# sheet NAME TITLE SECONDS: NAME.cue with two silent tracks of 20 s and
# SECONDS, named by CD-Text; each its own table of contents, so its own disc.
sheet() {
  head -c $(((20 + $3) * 176400)) /dev/zero >"$E2E_TMP/$1.bin"
  printf 'PERFORMER "Band"\nTITLE "%s"\nFILE "%s.bin" BINARY\n  TRACK 01 AUDIO\n    TITLE "%s One"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE "%s Two"\n    INDEX 01 00:20:00\n' \
    "$2" "$1" "$2" "$2" >"$E2E_TMP/$1.cue"
}
sheet a Alpha 20
sheet b Beta 21
sheet c Gamma 22
start_x
export QUORVANE_CDROM=demo QUORVANE_TRACE=title
log=$E2E_TMP/player.log
# A relative path, resolved by the start that was given it.
cd "$E2E_TMP"
start_player a.cue
wait_line "$log" '^title: Alpha One$' "a sheet given as an argument did not play"
expect "status with a sheet" Playing pc status

# A second start with another sheet hands it over and ends at once.
t0=$(date +%s%N)
code=0
"$PLAYER" b.cue >"$E2E_TMP/second.log" 2>&1 || code=$?
ms=$((($(date +%s%N) - t0) / 1000000))
[ "$code" = 0 ] || fail "the second start exited with $code: $(cat "$E2E_TMP/second.log")"
[ "$ms" -lt 500 ] || fail "the second start took $ms ms"
wait_line "$log" '^title: Beta One$' "the running player did not move to the second sheet"
kill -0 "$PLAYER_PID" || fail "the first player is gone"

# Several at once: the first plays, the others go to the recent discs.
"$PLAYER" "file://$E2E_TMP/c.cue" a.cue b.cue || fail "a start with three sheets"
wait_line "$log" '^title: Gamma One$' "the first of three sheets did not play"
wait_line "$log" '2 more went to Recent Discs' "no line about the other sheets"

# --- the remote commands, each as its button -------------------------------------
expect "status before the commands" Playing pc status
#        command       status   track
table=(
  "--pause      Paused   1"
  "--play       Playing  1"
  "--play-pause Paused   1"
  "--play-pause Playing  1"
  "--next       Playing  2"
  "--previous   Playing  1"
  "--stop       Stopped  1"
  "--play       Playing  1"
)
for row in "${table[@]}"; do
  read -r cmd status track <<<"$row"
  "$PLAYER" "$cmd" || fail "$cmd exited with $?"
  expect "status after $cmd" "$status" pc status
  expect "track after $cmd" "$track" pc metadata xesam:trackNumber
done
"$PLAYER" --eject || fail "--eject"
expect "status after --eject" Stopped pc status

# --- a restart keeps the image -----------------------------------------------------
stop_player
: >"$log"
start_player
wait_line "$log" '^title: Gamma One$' "the image last opened was not in the drive after a restart"
expect "status after the restart" Playing pc status

# --- the media controls ----------------------------------------------------------
expect "URI schemes" "file cdda" bash -c "dbus-send --session --print-reply=literal \
  --dest=org.mpris.MediaPlayer2.quorvane_cdplayer /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:SupportedUriSchemes |
  grep -o 'file\|cdda' | paste -sd' '"
pc open "file://$E2E_TMP/a.cue" >/dev/null || fail "playerctl open"
wait_line "$log" '^title: Alpha One$' "playerctl open did not play the sheet"
pc open "http://example.invalid/a.cue" >/dev/null 2>&1 && fail "playerctl open of an http URI"

# --- odd requests on the socket -------------------------------------------------
mkfifo "$E2E_TMP/pipe.cue"
ln -s b.cue "$E2E_TMP/swap.cue"
python3 - "$XDG_RUNTIME_DIR/quorvane-cdplayer.sock" "$E2E_TMP" >"$E2E_TMP/odd.log" <<'EOF' ||
import os, socket, sys
sock, tmp = sys.argv[1], sys.argv[2]
head = b"Quorvane Cdplayer: open\n"
def ask(payload, after_send=None):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.settimeout(5)
    s.connect(sock)
    try:
        s.send(payload)
    except OSError as e:  # larger than the kernel lets one message be
        return "not sent: " + e.strerror
    if after_send:
        after_send()
    try:
        return s.recv(8192).decode(errors="replace").strip()
    except socket.timeout:
        return "no answer"
def swap():
    os.unlink(tmp + "/swap.cue")
    os.mkfifo(tmp + "/swap.cue")
cases = [
    ("relative", head + b"target b.cue\n"),
    ("nul", head + b"target " + tmp.encode() + b"/b%00.cue\n"),
    ("raw nul", head + b"target " + tmp.encode() + b"/b\0.cue\n"),
    ("huge", head + b"target /" + b"x" * (200 * 1024) + b"\n"),
    ("1 MB", head + b"target /" + b"x" * (1024 * 1024) + b"\n"),
    ("fifo", head + b"target " + tmp.encode() + b"/pipe.cue\n"),
    ("malformed", b"Quorvane Cdplayer: command reboot\n"),
    ("other player", b"Other Player: come forward\n"),
]
for name, payload in cases:
    print(name, "=", ask(payload))
print("swap", "=", ask(head + b"target " + tmp.encode() + b"/swap.cue\n", swap))
EOF
  fail "the odd requests: $(cat "$E2E_TMP/odd.log")"
cat "$E2E_TMP/odd.log"
for name in relative nul "raw nul" huge fifo malformed "other player"; do
  grep -q "^$name = refused: " "$E2E_TMP/odd.log" || fail "$name was not refused"
done
grep -q '^1 MB = \(refused: \|not sent: \)' "$E2E_TMP/odd.log" || fail "1 MB was taken"
# The sheet that became a FIFO after its request was sent: refused at once,
# or taken and then refused by the image drive, which opens no FIFO; either
# way with one line, and nothing hangs.
grep -q '^swap = \(refused: swap.cue is not a file\|ok\)' "$E2E_TMP/odd.log" || fail "swap"
wait_line "$log" 'swap.cue' "no line about the sheet that became a FIFO"
wait_line "$log" 'not an absolute path' "no line about the relative path"
expect "status after the odd requests" Playing pc status
kill -0 "$PLAYER_PID" || fail "the player is gone"
# A refusal of a later start: one line there, the same in the player (and a
# box in the panel, which the kill below ends).
code=0
"$PLAYER" notes.txt 2>"$E2E_TMP/err" || code=$?
[ "$code" = 1 ] || fail "a start with a text file exited with $code"
grep -qx 'quorvane-cdplayer: notes.txt is not a disc image (.cue or .toc).' "$E2E_TMP/err" ||
  fail "the refusal's line: $(cat "$E2E_TMP/err")"
wait_line "$log" 'notes.txt is not a disc image' "the player did not say why either"
# Odd arguments of a later start: the running player says why, and so does
# the start, in one line, with exit code 1.
long=/$(head -c 5000 /dev/zero | tr '\0' x).cue
for arg in "$long" "$E2E_TMP/pipe.cue" "smb://server/share/a.cue"; do
  code=0
  "$PLAYER" "$arg" 2>"$E2E_TMP/err" || code=$?
  [ "$code" = 1 ] || fail "a start with ${arg:0:40} exited with $code"
  [ "$(wc -l <"$E2E_TMP/err")" = 1 ] || fail "a start with ${arg:0:40}: $(cut -c1-200 "$E2E_TMP/err")"
done
kill -0 "$PLAYER_PID" || fail "the player is gone after the odd arguments"
kill -KILL "$PLAYER_PID"
echo "open ok"
