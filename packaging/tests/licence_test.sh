#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the tree says its licence in its first lines, so that
# a file copied out of the project still carries it.
#   licence_test.sh SOURCE_DIR
set -euo pipefail
src=$1
cd "$src"
# Without git (an unpacked source tarball) the check has nothing to list.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 77

missing=()
checked=0
while IFS= read -r f; do
  [ -f "$f" ] || continue
  case "$f" in
    fuzz/corpus/* | tests/fixtures/*) continue ;;
    *.cpp | *.h | *.c | *.cmake | *.sh | *.py | CMakeLists.txt | */CMakeLists.txt) ;;
    *) head -c2 "$f" | grep -q '#!' || continue ;;
  esac
  checked=$((checked + 1))
  head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || missing+=("$f")
done < <(git ls-files)

[ "$checked" -gt 0 ] || { echo 'FAIL: no source files found' >&2; exit 1; }
if [ ${#missing[@]} -gt 0 ]; then
  printf 'FAIL: no licence line in %s\n' "${missing[@]}" >&2
  exit 1
fi
