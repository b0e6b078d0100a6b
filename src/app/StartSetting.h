// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "platform/store/Registry.h"

// A start-up setting as text, nothing when missing (or stored as another
// type; a line on stderr says which).
std::optional<std::string> ReadStartSetting(store::TRegIniFile& ini, const std::string& name);
