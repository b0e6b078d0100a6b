#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that each folder of src/ includes only its own headers and those of
# the layers below it: app -> controls/audio/catalogue/device ->
# toolkit/platform. A header kept in the wrong folder shows up here as an
# arrow pointing up or sideways.
set -u
src=${1:?usage: layers_test.sh SRC_DIR}

# folder -> the folders it may include besides itself (prefixes).
allowed() {
  case $1 in
  platform/*) echo "platform/" ;;
  toolkit) echo "platform/time/" ;;
  toolkit/qt) echo "toolkit/ platform/time/ platform/x11/ platform/wayland/" ;;
  device | controls | audio | catalogue) echo "toolkit/ platform/" ;;
  catalogue/online) echo "catalogue/ toolkit/ platform/" ;;
  app) echo "device/ controls/ audio/ catalogue/ toolkit/ platform/" ;;
  app/desktop) echo "app/ device/ controls/ audio/ catalogue/ toolkit/ platform/" ;;
  tools/*) echo "platform/" ;;
  *) return 1 ;;
  esac
}

failures=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  folder=${rel%/*}
  [ "$folder" = "$rel" ] && continue # main.cpp ties everything together
  if ! ok=$(allowed "$folder"); then
    echo "$rel: folder $folder is not one of the layers"
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r header; do
    [[ $header == */* ]] || continue # a header beside this file
    pass=0
    for prefix in "$folder/" $ok; do
      if [[ $header == "$prefix"* ]]; then
        # A folder's own prefix must not reach into a sub-layer above it.
        if [ "$prefix" = "$folder/" ] && [[ ${header#"$prefix"} == */* ]]; then
          continue
        fi
        pass=1
        break
      fi
    done
    if [ $pass = 0 ]; then
      echo "$rel includes \"$header\", which is not below $folder"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)

[ $failures = 0 ] || exit 1
echo "every include points down"
