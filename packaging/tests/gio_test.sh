#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed launcher entry as the desktop reads it: in a scratch desktop
# (XDG_DATA_HOME and XDG_DATA_DIRS of its own, the system's MIME database
# only) GLib loads the entry and launches it, lists the player for cue
# sheets, cdrdao tables and audio CDs, xdg-mime names it the default for cue
# sheets, and `gio open album.cue` reaches the running player with the file.
# Exit code 77 when gio or xdg-mime is not installed.
#   gio_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
for tool in gio xdg-mime update-desktop-database; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is not installed (Debian: libglib2.0-bin, xdg-utils, desktop-file-utils)"; exit 77; }
done
work=$(mktemp -d)
# The players started here, found by the scratch program's own path: gio
# starts them, so they are no children of this script.
ours() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$work/usr/bin/quorvane-cdplayer" ] && echo "${p#/proc/}"
  done
  return 0
}
cleanup() {
  for pid in $(ours); do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/player.log" ] && sed 's/^/player: /' "$work/player.log" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
# The package's dpkg trigger (desktop-file-utils') runs this on install.
update-desktop-database "$work/usr/share/applications"
grep -q "^application/x-cue=.*$id.desktop" "$work/usr/share/applications/mimeinfo.cache" ||
  fail "the MIME cache does not list the entry for cue sheets"

mkdir -p "$work/home/.local/share" "$work/system" "$work/config" "$work/run" "$work/cache"
chmod 700 "$work/run"
ln -s /usr/share/mime "$work/system/mime"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
export XDG_DATA_DIRS="$work/usr/share:$work/system" XDG_CONFIG_DIRS="$work/config"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
export PATH="$work/usr/bin:$PATH" XDG_CURRENT_DESKTOP=X-Generic
export QT_QPA_PLATFORM=offscreen QUORVANE_CDROM=demo
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
bash "$(dirname "$0")/../../tests/support/set_setting.sh" "$work/usr/bin/quorvane-catalogue" \
  "Look Up Names" 0 || fail "the catalogue tool cannot switch the lookups off"

# Listed for what it claims, by GLib and by xdg-utils.
for type in application/x-cue application/x-cdrdao-toc x-content/audio-cdda; do
  gio mime "$type" >"$work/mime.txt" 2>&1 || fail "gio mime $type: $(cat "$work/mime.txt")"
  sed -n '/Registered applications:/,$p' "$work/mime.txt" | grep -q "$id.desktop" ||
    fail "gio mime $type does not list the player: $(cat "$work/mime.txt")"
done
[ "$(xdg-mime query default application/x-cue)" = "$id.desktop" ] ||
  fail "xdg-mime names '$(xdg-mime query default application/x-cue)' for cue sheets"

# GLib loads the entry and starts the program it names.
entry="$work/usr/share/applications/$id.desktop"
gio launch "$entry" >"$work/player.log" 2>&1 || fail "gio launch: $(cat "$work/player.log")"
for _ in $(seq 150); do
  [ -S "$XDG_RUNTIME_DIR/quorvane-cdplayer.sock" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/quorvane-cdplayer.sock" ] || fail "gio launch did not start the player"

# A rip opened as a file manager opens it: the running player takes it.
head -c $((10 * 176400)) /dev/zero >"$work/album.bin"
printf 'FILE "album.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >"$work/album.cue"
gio open "$work/album.cue" || fail "gio open album.cue"
for _ in $(seq 100); do
  "$work/usr/bin/quorvane-catalogue" export --regedit4 2>/dev/null | tr -d '\r' |
    grep -qx "\"Last Image\"=\"$work/album.cue\"" && break
  sleep 0.1
done
"$work/usr/bin/quorvane-catalogue" export --regedit4 | tr -d '\r' | grep -qx "\"Last Image\"=\"$work/album.cue\"" ||
  fail "gio open did not reach the player with album.cue"
[ "$(ours | wc -l)" = 1 ] || fail "$(ours | wc -l) players run: the second start did not hand over"
echo ok
