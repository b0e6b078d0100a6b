#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes one value into the player's settings through a catalogue tool, as the
# whole-program tests, the package test and the benchmarks do before a start.
#   set_setting.sh CATALOGUE_TOOL NAME VALUE
set -euo pipefail
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"%s"="%s"\r\n' \
  "$2" "$3" | "$1" import - >/dev/null
