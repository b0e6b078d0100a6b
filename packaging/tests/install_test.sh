#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a scratch prefix: exactly the programs, the launcher
# entry, the AppStream file and the icon at every size, each where a desktop
# looks for it.
#   install_test.sh BUILD_DIR APP_ID SIZE...
# QV_MODULE_DIR: where the player's modules go below the prefix.
set -euo pipefail
build=$1
id=$2
shift 2
sizes=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
cd "$work"

expected=(usr/bin/quorvane-cdplayer usr/bin/quorvane-catalogue "usr/$QV_MODULE_DIR/http.so"
          "usr/$QV_MODULE_DIR/pulse.so" "usr/$QV_MODULE_DIR/sndfile.so" "usr/$QV_MODULE_DIR/ffmpeg.so"
          "usr/$QV_MODULE_DIR/wayland.so" "usr/$QV_MODULE_DIR/lookups.so"
          "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml"
          "usr/share/icons/hicolor/scalable/apps/$id.svg"
          usr/share/man/man1/quorvane-cdplayer.1.gz usr/share/man/man1/quorvane-catalogue.1.gz
          usr/share/doc/quorvane-cdplayer/copyright usr/share/doc/quorvane-cdplayer/changelog.gz
          usr/share/quorvane-cdplayer/translations/quorvane-cdplayer_{de,es,fr}.qm)
for s in "${sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(find usr -type f | sort) ||
  fail "the installed files differ from the list above (left: expected, right: installed)"

for bin in usr/bin/quorvane-cdplayer usr/bin/quorvane-catalogue; do
  [ -x "$bin" ] || fail "$bin is not executable"
done
usr/bin/quorvane-catalogue --help | grep -q '^Usage: quorvane-catalogue' || fail "catalogue --help"

# Each icon is a PNG of its size with an alpha channel (colour type 6).
for s in "${sizes[@]}"; do
  png="usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  read -r w0 w1 w2 w3 h0 h1 h2 h3 depth colour < <(od -An -tu1 -j16 -N10 "$png")
  w=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
  h=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x${h}, not ${s}x${s}"
  [ "$depth" = 8 ] && [ "$colour" = 6 ] || fail "$png is not 8-bit RGBA"
done

# The entry names what is installed.
grep -qx "Icon=$id" "usr/share/applications/$id.desktop" || fail "Icon= is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "usr/share/metainfo/$id.metainfo.xml" || fail "metainfo id"
echo ok
