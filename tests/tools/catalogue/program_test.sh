#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built quorvane-catalogue on real files: exit codes 0, 1 and 2, and a
# Windows file that goes in and comes out again in both forms.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

status() { set +e; "$@" >/dev/null 2>&1; echo $?; set -e; }

[ "$(status "$tool")" = 2 ] || fail "no arguments should be a usage error"
[ "$(status "$tool" --help)" = 0 ] || fail "--help should succeed"
[ "$(status "$tool" --store "$work/db" import "$work/missing.reg")" = 1 ] ||
  fail "a missing file should fail with 1"

printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"Artist"="Bj\xf6rk"\r\n' \
  >"$work/in.reg"
"$tool" --store "$work/db" import "$work/in.reg" >"$work/said"
grep -q '^Imported 1 value in 1 key into ' "$work/said" || fail "import summary: $(cat "$work/said")"

"$tool" --store "$work/db" export "$work/out.reg"
head -c 2 "$work/out.reg" | od -An -tx1 | grep -q 'ff fe' || fail "the 5.00 form starts with its mark"
iconv -f UTF-16LE -t UTF-8 "$work/out.reg" | grep -q '"Artist"="Björk"' || fail "5.00 export"

"$tool" --store "$work/db" export --regedit4 >"$work/old.reg"
grep -q $'"Artist"="Bj\xf6rk"' "$work/old.reg" || fail "REGEDIT4 export"

# At a real terminal the UTF-16 form is held back with a line that says why;
# the 8-bit form is written there. script(1) gives the tool a terminal.
set +e
script -qec "$(printf '%q ' "$tool" --store "$work/db" export)" /dev/null >"$work/tty" </dev/null
code=$?
set -e
[ "$code" = 1 ] || fail "an export to a terminal should fail with 1, not $code"
grep -q 'UTF-16' "$work/tty" || fail "the terminal should be told why: $(cat "$work/tty")"
! grep -qaP '\x00' "$work/tty" || fail "no UTF-16 should reach the terminal"
script -qec "$(printf '%q ' "$tool" --store "$work/db" export --regedit4)" /dev/null \
  >"$work/tty" </dev/null
grep -qa 'REGEDIT4' "$work/tty" || fail "the 8-bit form goes to a terminal"

# What went out comes back in unchanged.
"$tool" --store "$work/db2" import "$work/out.reg" >/dev/null
"$tool" --store "$work/db2" export --regedit4 | cmp -s - "$work/old.reg" || fail "round trip"
echo ok
