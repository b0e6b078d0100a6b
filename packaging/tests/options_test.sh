#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --help, the manual page's OPTIONS and the README's list under
# "Configuration" name one and the same set of options.
#   options_test.sh PLAYER MAN_PAGE README
set -euo pipefail
player=$1 man=$2 readme=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
options() { grep -oE -- '(^|[ ,])-(-[a-z][a-z-]*|[a-z])\b' | sed 's/^[ ,]*//' | sort -u; }

from_help=$(env -u DISPLAY "$player" --help | sed -n '/^Options:/,/^$/p' | options)
from_man=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/,/^\.B/p}' "$man" | grep '^\.B' |
  sed 's/\\-/-/g; s/"[^"]*"//g' | options)
from_readme=$(sed -n '/^## Configuration/,/^## /p' "$readme" | grep -E '^    -' | options)
[ -n "$from_help" ] || fail "no options in --help"
diff <(echo "$from_help") <(echo "$from_man") || fail "--help (left) and the manual page (right) differ"
diff <(echo "$from_help") <(echo "$from_readme") || fail "--help (left) and the README (right) differ"
echo "$from_help" | paste -sd' '
