#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a warning from groff or man, and the
# player's page names every item of the tray menu, as the menu's own source
# lists them (so an item added to the menu without a word in the page fails).
#   man_test.sh MAN_DIR MENU_SOURCE
set -euo pipefail
dir=$1 menu=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || { echo "groff is not installed (Debian: groff-base)"; exit 77; }
for page in quorvane-cdplayer quorvane-catalogue; do
  out=$(groff -ww -man -Tutf8 -z "$dir/$page.1" 2>&1) || fail "groff on $page.1: $out"
  [ -z "$out" ] || fail "groff warns on $page.1: $out"
  if command -v man >/dev/null; then
    out=$(MANWIDTH=80 man --warnings -l "$dir/$page.1" 2>&1 >/dev/null) || fail "man on $page.1: $out"
    [ -z "$out" ] || fail "man warns on $page.1: $out"
  fi
done
# The menu's captions, their access keys' "&" and a dialog's "..." left out.
items=$(grep -o 'item("[A-Za-z0-9]*", Tr("TMainForm", "[^"]*")' "$menu" | sed 's/.*, "\(.*\)")$/\1/' |
  tr -d '&' | sed 's/\.\.\.$//')
[ "$(wc -l <<<"$items")" -ge 8 ] || fail "found only these menu items in $menu: $items"
text=$(groff -man -Tutf8 -P-cbou "$dir/quorvane-cdplayer.1" 2>/dev/null |
  sed -n '/holds these items/,/^[A-Z][A-Z ]*$/p' | tr -s ' \n' ' ')
while IFS= read -r item; do
  grep -qiF " $item " <<<" $text " || fail "the page's tray menu lacks \"$item\""
done <<<"$items"
echo "man pages ok: $(paste -sd, <<<"$items")"
