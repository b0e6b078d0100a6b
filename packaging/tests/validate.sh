#!/usr/bin/env bash
# Checks the launcher entry or the AppStream description with Debian's own
# validators; exit code 77 when the validator is not installed.
#   validate.sh desktop FILE
#   validate.sh metainfo FILE VERSION
set -euo pipefail
kind=$1
file=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

case $kind in
desktop)
  # The program takes no arguments, so no %f, %u or other field codes.
  grep -q '^Exec=quorvane-cdplayer$' "$file" || fail "Exec must be the bare program"
  grep -q '^Categories=AudioVideo;Audio;Player;$' "$file" || fail "Categories"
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
  appstreamcli validate --no-net --pedantic "$file" || fail "appstreamcli validate"
  ;;
*)
  fail "unknown kind $kind"
  ;;
esac
echo ok
