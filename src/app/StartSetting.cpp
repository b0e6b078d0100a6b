// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartSetting.h"

#include <cstdio>

// One stored as another type (a catalogue tool imports numbers) reads as
// missing too, so that the player still starts.
std::optional<std::string> ReadStartSetting(store::TRegIniFile& ini, const std::string& name) {
  if (!ini.ValueExists(name)) return std::nullopt;
  try {
    return ini.ReadString("", name, "");
  } catch (const store::EInvalidDataType& e) {
    std::fprintf(stderr, "quorvane-cdplayer: %s; read as missing\n", e.what());
    return std::nullopt;
  }
}
