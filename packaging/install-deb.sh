#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the player's .deb and installs it with apt, which brings in what it
# needs to run. On a fresh Debian 12:
#   bash packaging/install-deb.sh            build and install
#   bash packaging/install-deb.sh --no-install   only build; prints the .deb
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

bash scripts/install-deps
# dpkg-shlibdeps names the packages the programs' libraries come from.
if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
  $sudo apt-get install -y -q --no-install-recommends dpkg-dev
fi

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF \
  -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build build-deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls -t "$PWD"/build-deb/quorvane-cdplayer_*.deb | head -1)
echo "Built $deb"
[ "${1:-}" = "--no-install" ] && exit 0
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$deb"
echo "Installed: start Quorvane CD Player from the menu, or run quorvane-cdplayer"
