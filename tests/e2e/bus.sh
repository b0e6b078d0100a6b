# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced first by the whole-program tests of the player on D-Bus, with the
# test's own arguments: skips without dbus-run-session or the tools named in
# BUS_TOOLS, runs the test again on a session bus of its own, then gives the
# shared steps (lib.sh), playerctl on the player and `expect`.
for tool in dbus-run-session ${BUS_TOOLS:-}; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing"
    exit 77
  fi
done
if [ -z "${QV_PRIVATE_BUS:-}" ]; then
  QV_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

pc() { playerctl --player=quorvane_cdplayer "$@" 2>&1; }

# expect WHAT WANTED COMMAND...: runs the command until it prints WANTED.
expect() {
  local what=$1 want=$2 got=""
  shift 2
  for _ in $(seq 50); do
    got=$("$@" 2>&1) && [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$what: wanted '$want', got '$got'"
}
