#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb with CPack into a scratch folder and checks it without
# installing it: its fields, its files, that every library the programs
# link comes from a package it depends on, and that the programs unpacked
# from it run. Exit code 77 when dpkg-deb is not installed.
#   deb_test.sh BUILD_DIR APP_ID VERSION CPACK
# QV_MODULE_DIR: where the player's modules go below /usr.
set -euo pipefail
build=$1
id=$2
version=$3
cpack=$4
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
work=$(mktemp -d)
player=
cleanup() {
  [ -z "$player" ] || kill -KILL "$player" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/quorvane-cdplayer_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvane-cdplayer ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
# Depends as a list of package names, one a line.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/:any//; s/ //g' | grep -v '^$')
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libcdio19 libcdio-paranoia2 libasound2 libpulse0 \
           libsqlite3-0; do
  grep -qx "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done

# Nothing outside /usr, and the files a desktop needs.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
if grep -v '^\./$' <<<"$contents" | grep -qv '^\./usr/'; then fail "files outside /usr"; fi
for f in usr/bin/quorvane-cdplayer usr/bin/quorvane-catalogue "usr/$QV_MODULE_DIR/http.so" \
         "usr/$QV_MODULE_DIR/pulse.so" "usr/$QV_MODULE_DIR/sndfile.so" "usr/$QV_MODULE_DIR/ffmpeg.so" \
         "usr/$QV_MODULE_DIR/wayland.so" "usr/$QV_MODULE_DIR/lookups.so" \
         "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
         "usr/share/icons/hicolor/16x16/apps/$id.png" "usr/share/icons/hicolor/256x256/apps/$id.png" \
         usr/share/quorvane-cdplayer/translations/quorvane-cdplayer_{de,es,fr}.qm; do
  grep -qx "\./$f" <<<"$contents" || fail "the package lacks /$f"
done

dpkg-deb -x "$deb" "$work/root"
root=$work/root

# Debian's own checks of the package and of what it installs for the desktop.
for f in usr/share/man/man1/quorvane-cdplayer.1.gz usr/share/man/man1/quorvane-catalogue.1.gz \
         usr/share/doc/quorvane-cdplayer/copyright usr/share/doc/quorvane-cdplayer/changelog.gz \
         "usr/share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/quorvane-cdplayer/copyright" || fail "copyright is not machine-readable"
zcat "$root/usr/share/doc/quorvane-cdplayer/changelog.gz" | head -1 |
  grep -q "^quorvane-cdplayer ($version) " || fail "the changelog's newest entry is not $version"
for page in quorvane-cdplayer quorvane-catalogue; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"quorvane-cdplayer $version\"" ||
    fail "the manual page $page(1) does not say $version"
done
if command -v lintian >/dev/null; then
  # Errors and warnings fail; the informational tags are printed only.
  code=0
  lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || code=$?
  grep -v 'running with root' "$work/lintian.log" || true
  [ "$code" = 0 ] || fail "lintian found errors or warnings"
else
  echo "lintian is not installed: its check is left out"
fi
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
# Debian's hardening: PIE, stack protector, fortified functions, RELRO and
# now, as hardening-check (devscripts) reads them from the programs. Debian
# 12's dpkg-buildflags ask for no control-flow protection, and the system's
# libraries carry none, so that one is not required.
if command -v hardening-check >/dev/null; then
  for bin in "$root/usr/bin/quorvane-cdplayer" "$root/usr/bin/quorvane-catalogue"; do
    hardening-check --nocfprotection "$bin" >"$work/hardening.log" 2>&1 ||
      fail "$(basename "$bin") is not hardened: $(cat "$work/hardening.log")"
  done
fi
for bin in "$root/usr/bin/quorvane-cdplayer" "$root/usr/bin/quorvane-catalogue"; do
  readelf -h "$bin" | grep -q 'Type: *DYN' || fail "$(basename "$bin") is not position-independent"
  readelf -lW "$bin" | grep -q GNU_RELRO || fail "$(basename "$bin") has no RELRO"
  readelf -dW "$bin" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "$(basename "$bin") is not bound now"
  syms=$(readelf -sW --dyn-syms "$bin")
  grep -q '__stack_chk_fail' <<<"$syms" || fail "$(basename "$bin") has no stack protector"
  grep -qE '__[a-z_]+_chk(@|$| )' <<<"$syms" || fail "$(basename "$bin") calls no fortified function"
done

# Every library a program names must come from a package in Depends.
owner() {
  local path=$1 real
  real=$(readlink -f "$path")
  for p in "$path" "$real" "${path#/usr}" "/usr$path" "${real#/usr}" "/usr$real"; do
    if out=$(dpkg -S "$p" 2>/dev/null); then
      cut -d: -f1 <<<"$out" | head -1
      return
    fi
  done
}
# The modules the player loads when needed, too: the name lookups' HTTP,
# the sound server's client, the sound-file decoders.
modules=("$root/usr/$QV_MODULE_DIR/"{http,pulse,sndfile,ffmpeg}.so)
for bin in "$root/usr/bin/quorvane-cdplayer" "$root/usr/bin/quorvane-catalogue" "${modules[@]}"; do
  resolved=$(ldd "$bin")
  if grep -q 'not found' <<<"$resolved"; then fail "$(grep 'not found' <<<"$resolved")"; fi
  for lib in $(readelf -d "$bin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    # The dynamic loader is listed by its path, without "=>".
    path=$(awk -v l="$lib" '$1 == l && $2 == "=>" {print $3} $1 ~ "/" l "$" {print $1}' \
      <<<"$resolved" | head -1)
    [ -n "$path" ] || fail "$lib of $bin does not resolve"
    pkg=$(owner "$path")
    [ -n "$pkg" ] || fail "no package owns $path"
    grep -qx "$pkg" <<<"$names" || fail "$(basename "$bin") links $lib from $pkg, not in Depends"
  done
done

# The unpacked player starts on the demo disc, answers a second start, and
# ends cleanly on SIGTERM, leaving its settings in its own store.
export QT_QPA_PLATFORM=offscreen QUORVANE_CDROM=demo
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export XDG_CACHE_HOME="$work/cache"
mkdir -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
# The test stays off the network: the online name lookups are switched off
# with the packaged catalogue tool.
bash "$(dirname "$0")/../../tests/support/set_setting.sh" "$root/usr/bin/quorvane-catalogue" \
  "Look Up Names" 0 || fail "the catalogue tool cannot switch the lookups off"
"$root/usr/bin/quorvane-cdplayer" >"$work/player.log" 2>&1 &
player=$!
# It answers once its window is up; wait for that, but not for ever.
for _ in $(seq 150); do
  [ -S "$XDG_RUNTIME_DIR/quorvane-cdplayer.sock" ] && break
  kill -0 "$player" 2>/dev/null || { cat "$work/player.log"; fail "the player ended at start"; }
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/quorvane-cdplayer.sock" ] || { cat "$work/player.log"; fail "never answered"; }
timeout 10 "$root/usr/bin/quorvane-cdplayer" || fail "a second start did not end with 0"
kill -0 "$player" 2>/dev/null || { cat "$work/player.log"; fail "the player died"; }
kill -TERM "$player"
code=0
timeout 10 tail --pid="$player" -f /dev/null || fail "the player did not end on SIGTERM"
wait "$player" || code=$?
player=
[ "$code" = 0 ] || { cat "$work/player.log"; fail "the player ended with $code"; }

# A disc image whose audio is a WAV file: the unpacked player decodes it
# with the sound-file module from where the package put it.
python3 -c 'import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(bytes(4 * 588 * 300)); w.close()' "$work/disc.wav"
printf 'FILE "disc.wav" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >"$work/disc.cue"
QUORVANE_CDROM=$work/disc.cue "$root/usr/bin/quorvane-cdplayer" >"$work/player.log" 2>&1 &
player=$!
for _ in $(seq 150); do
  grep -q " $root/usr/$QV_MODULE_DIR/sndfile.so\$" /proc/"$player"/maps 2>/dev/null && break
  kill -0 "$player" 2>/dev/null || { cat "$work/player.log"; fail "the player ended at start"; }
  sleep 0.1
done
grep -q " $root/usr/$QV_MODULE_DIR/sndfile.so\$" /proc/"$player"/maps ||
  { cat "$work/player.log"; fail "the packaged sound-file module is not loaded for a WAV image"; }
kill -TERM "$player"
wait "$player" || fail "the player with a WAV image ended with $?"
player=
grep -q 'cannot load\|disc.wav' "$work/player.log" && { cat "$work/player.log"; fail "the WAV image"; }

"$root/usr/bin/quorvane-catalogue" export --regedit4 >"$work/catalogue.reg" ||
  fail "the unpacked catalogue tool cannot export the player's store"
grep -q '^\[HKEY_CURRENT_USER\\Quorvane\\CD Player\]' "$work/catalogue.reg" ||
  { cat "$work/catalogue.reg"; fail "the player's key is not in the export"; }
echo ok
