#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every language is complete and in step with the sources: lupdate run over
# them changes none of the .ts files (no new text, none unfinished, obsolete
# or vanished); and no text a person reads is handed to the screen without
# tk::Tr (untranslated.py).
#   check.sh LUPDATE SOURCES TRANSLATIONS LANGUAGE...
set -uo pipefail
LUPDATE=$1 SOURCES=$2 TRANSLATIONS=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for language in "$@"; do
  ts=quorvane-cdplayer_$language.ts
  [ -f "$TRANSLATIONS/$ts" ] || { echo "FAIL: no $ts"; failed=1; continue; }
  cp "$TRANSLATIONS/$ts" "$work/$ts"
  # The options of translations/CMakeLists.txt's update_translations.
  if ! "$LUPDATE" -tr-function-alias translate+=Tr,QT_TRANSLATE_NOOP+=TrNoop -locations none \
    -extensions cpp,h "$SOURCES" -ts "$work/$ts" >"$work/$language.log" 2>&1; then
    cat "$work/$language.log"
    echo "FAIL: lupdate on $ts"
    failed=1
    continue
  fi
  for kind in unfinished obsolete vanished; do
    if grep -q "type=\"$kind\"" "$work/$ts"; then
      echo "FAIL: $ts has $kind entries:"
      grep -B2 "type=\"$kind\"" "$work/$ts" | grep '<source>'
      failed=1
    fi
  done
  if ! diff -u "$TRANSLATIONS/$ts" "$work/$ts" >"$work/$language.diff"; then
    echo "FAIL: $ts is not what lupdate makes of the sources" \
      "(cmake --build build --target update_translations):"
    head -40 "$work/$language.diff"
    failed=1
  fi
done
python3 "$TRANSLATIONS/untranslated.py" "$SOURCES" || failed=1
[ "$failed" -eq 0 ] && echo "translations complete: $*"
exit "$failed"
