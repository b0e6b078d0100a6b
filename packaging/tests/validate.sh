#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the launcher entry or the AppStream description with Debian's own
# validators; exit code 77 when the validator is not installed.
#   validate.sh desktop FILE APP_ID
#   validate.sh metainfo FILE VERSION
set -euo pipefail
kind=$1
file=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

case $kind in
desktop)
  # The desktop hands over what it opens with the player as URIs (%U).
  grep -q '^Exec=quorvane-cdplayer %U$' "$file" || fail "Exec must be the program and %U"
  # GLib takes TryExec as one program name and hides the entry otherwise;
  # desktop-file-validate lets anything pass there.
  grep -qx 'TryExec=quorvane-cdplayer' "$file" || fail "TryExec must name the program alone"
  grep -q '^Categories=AudioVideo;Audio;Player;$' "$file" || fail "Categories"
  # The dock matches the window to this entry by its class, which is the id.
  id=$3
  grep -qx "StartupWMClass=$id" "$file" || fail "StartupWMClass is not $id"
  grep -qx "Icon=$id" "$file" || fail "Icon is not $id"
  # The desktop offers the player when an audio CD goes in, and for rips.
  grep -qx 'MimeType=x-content/audio-cdda;application/x-cue;application/x-cdrdao-toc;' "$file" ||
    fail "MimeType is not the audio CD, the cue sheet and the cdrdao table of contents"
  # Each action runs a remote command of the player's.
  for action in PlayPause:--play-pause Next:--next Previous:--previous Stop:--stop; do
    sed -n "/^\[Desktop Action ${action%%:*}\]/,/^\[/p" "$file" |
      grep -qx "Exec=quorvane-cdplayer ${action#*:}" || fail "action ${action%%:*}"
  done
  # ... and is named in each language the player speaks.
  for action in PlayPause Next Previous Stop; do
    group=$(sed -n "/^\[Desktop Action $action\]/,/^\[/p" "$file")
    english=$(sed -n 's/^Name=//p' <<<"$group")
    for lang in de es fr; do
      name=$(sed -n "s/^Name\[$lang\]=//p" <<<"$group")
      [ -n "$name" ] && [ "$name" != "$english" ] || fail "action $action has no Name[$lang] of its own"
    done
  done
  # The entry's texts in each language the player speaks, as GLib reads
  # them for a desktop in that language (python3-gi comes with pyatspi).
  for lang in de es fr; do
    for key in Name GenericName Comment Keywords; do
      # The entry's own group: the actions have names of their own.
      want=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/p' "$file" | sed -n "s/^$key\[$lang\]=//p")
      [ -n "$want" ] || fail "no $key[$lang]"
      [ "$key" = Keywords ] && want=${want%;}
      command -v /usr/bin/python3 >/dev/null || continue
      got=$(LANGUAGE=$lang LANG=$lang.UTF-8 /usr/bin/python3 -c '
import sys, gi
gi.require_version("GLib", "2.0")
from gi.repository import GLib
entry = GLib.KeyFile()
entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
# No locale named: the languages of the environment, as a desktop asks.
if sys.argv[2] == "Keywords":
    print(";".join(entry.get_locale_string_list("Desktop Entry", "Keywords", None)))
else:
    print(entry.get_locale_string("Desktop Entry", sys.argv[2], None))
' "$file" "$key") || fail "GLib cannot read the entry"
      [ "$got" = "$want" ] || fail "GLib reads $key in $lang as '$got', not '$want'"
      # The product's name stays; every other text is the language's own.
      english=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/p' "$file" | sed -n "s/^$key=//p")
      [ "$key" = Name ] || [ "$want" != "${english%;}" ] || fail "$key[$lang] is the English text"
    done
  done
  if ! command -v desktop-file-validate >/dev/null; then
    echo "desktop-file-validate is not installed (Debian: desktop-file-utils)"
    exit 77
  fi
  out=$(desktop-file-validate "$file" 2>&1) || fail "$out"
  if grep -qiE 'error|warning' <<<"$out"; then fail "$out"; fi
  ;;
metainfo)
  version=$3
  # The newest release listed is the version being built.
  newest=$(grep -o '<release version="[^"]*"' "$file" | head -1 | cut -d'"' -f2)
  [ "$newest" = "$version" ] ||
    fail "the newest <release> is $newest, the project is $version: add a release entry"
  if ! command -v appstreamcli >/dev/null; then
    echo "appstreamcli is not installed (Debian: appstream)"
    exit 77
  fi
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$file" || fail "project_license"
  grep -q '<metadata_license>CC0-1.0</metadata_license>' "$file" || fail "metadata_license"
  # Every text a software centre shows comes in each language the player
  # speaks: as many of each element per language as untranslated ones.
  for tag in summary p li keyword; do
    plain=$(grep -c "<$tag>" "$file" || true)
    [ "$plain" -gt 0 ] || fail "no <$tag>"
    for lang in de es fr; do
      n=$(grep -c "<$tag xml:lang=\"$lang\">" "$file" || true)
      [ "$n" = "$plain" ] || fail "$n <$tag> in $lang against $plain untranslated"
    done
  done
  appstreamcli validate --no-net --pedantic "$file" || fail "appstreamcli validate"
  ;;
*)
  fail "unknown kind $kind"
  ;;
esac
echo ok
